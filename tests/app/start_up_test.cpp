// The run from start-up to teardown, on test doubles registered as the platform's classes.
#include "app/audio_passthrough.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "counted_object.h"
#include "error_text.h"
#include "expected_console_text.h"
#include "fake_devices.h"
#include "fake_graph.h"
#include "recorded_boxes.h"
#include "stdin_pipe.h"
#include "stdout_capture.h"

namespace {

using test_support::ClassRegistration;
using test_support::FakeCategory;
using test_support::FakeClassFactory;
using test_support::FakeDeviceEnum;
using test_support::FakeGraph;
using test_support::RecordedBoxes;
using test_support::RegisteredDeviceEnum;
using test_support::StdinPipe;
using test_support::StdoutCapture;
using test_support::TextOf;

// The platform's two classes, replaced by doubles for one run on a system with no devices at
// all; a class given a failure fails to create.
class FakePlatform {
public:
    FakePlatform(HRESULT graphFailure, HRESULT devicesFailure)
        : graphFactory_(FactoryFor(static_cast<IGraphBuilder*>(&graph), graphFailure)),
          graphClass_(CLSID_FilterGraph, graphFactory_.get()),
          devices_(FakeCategory{{}, S_FALSE}, FakeCategory{{}, S_FALSE}, devicesFailure) {}

    int GraphCreations() const { return graphFactory_->CreateCalls(); }
    int DeviceEnumCreations() const { return devices_.Creations(); }
    // Strictly S_OK: a mere success code, such as S_FALSE, also stops the test before the run.
    bool Registered() const { return graphClass_.Result() == S_OK; }
    const FakeDeviceEnum& Devices() const { return devices_.Enumerator(); }

    // Declaration order matters here. The graph exists before the factory that points to it, and
    // the factory before its registration; destruction runs backwards, so the class is revoked
    // while its factory still lives.
    FakeGraph graph;

private:
    // A success code, S_OK included, selects the factory that hands out the instance; a failure
    // code selects one that answers each creation with that code.
    static std::unique_ptr<FakeClassFactory> FactoryFor(IUnknown* instance, HRESULT failure) {
        return FAILED(failure) ? std::make_unique<FakeClassFactory>(failure)
                               : std::make_unique<FakeClassFactory>(instance);
    }

    std::unique_ptr<FakeClassFactory> graphFactory_;
    ClassRegistration graphClass_;
    RegisteredDeviceEnum devices_;
};

// The run on a thread of its own, which finds the object runtime as `apartment` says.
enum class Apartment { Fresh, Multithreaded };

// COM's threading mode belongs to a thread, so a new thread keeps the test runner's own mode out
// of the run. The lambda writes to a local by reference; join must come before the return, or the
// result would be read too early.
HRESULT RunOnNewThread(Apartment apartment) {
    HRESULT result = E_UNEXPECTED;
    std::thread([&] {
        // Fixes the thread's mode before the run initialises COM itself, which is how the first
        // row gets RPC_E_CHANGED_MODE.
        if (apartment == Apartment::Multithreaded) CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        result = RunAudioPassthrough();
    }).join();
    return result;
}

// One row for each way start-up can fail. failingStep numbers the steps in the order they run: 1
// the object runtime, 2 the graph, 3 the device enumerator, 4 the graph's control interface.
struct StartUpFailure {
    const char* name;
    int failingStep;
    HRESULT code;
    std::u16string shown;
    int exitStatus;
};

// GoogleTest finds this by argument lookup and prints the row's name in place of its raw bytes.
void PrintTo(const StartUpFailure& row, std::ostream* out) { *out << row.name; }

// The exit status is the low byte of the code: E_OUTOFMEMORY, 0x8007000E, gives 0x0E. The last
// code ends in 00, which would read as success, so 1 is expected there. It also has no platform
// text, so the box shows its digits.
const StartUpFailure kStartUpFailures[] = {
    {"ObjectRuntimeInAnotherMode", 1, RPC_E_CHANGED_MODE, TextOf(RPC_E_CHANGED_MODE), 0x06},
    {"NoFilterGraph", 2, E_OUTOFMEMORY, TextOf(E_OUTOFMEMORY), 0x0E},
    {"NoDeviceEnumerator", 3, E_ACCESSDENIED, TextOf(E_ACCESSDENIED), 0x05},
    {"NoRunControl", 4, E_NOINTERFACE, TextOf(E_NOINTERFACE), 0x02},
    {"NoDeviceEnumeratorWithAnUnknownCode", 3, MakeResult(0x80040100), u"Unknown Error: 0x80040100", 1},
};

class StartUpFailureTest : public testing::TestWithParam<StartUpFailure> {};

TEST_P(StartUpFailureTest, ReportsOnceWritesNothingAndReleasesAll) {
    const StartUpFailure& row = GetParam();
    StdoutCapture captured;
    RecordedBoxes boxes;
    // At most one of these receives the row's code; the others get S_OK, so the run reaches the
    // failing step undisturbed.
    FakePlatform platform(row.failingStep == 2 ? row.code : S_OK, row.failingStep == 3 ? row.code : S_OK);
    platform.graph.AnswerControlQueriesWith(row.failingStep == 4 ? row.code : S_OK);
    ASSERT_TRUE(platform.Registered());

    HRESULT result = RunOnNewThread(row.failingStep == 1 ? Apartment::Multithreaded : Apartment::Fresh);

    EXPECT_EQ(result, row.code) << std::hex << result;
    EXPECT_EQ(static_cast<uint8_t>(ExitStatusFromResult(result)), row.exitStatus);
    // An assertion, not an expectation: the next lines index the first box, which must exist.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, row.shown);
    EXPECT_EQ(boxes.Shown()[0].caption, u"Error!");
    // Text still held in the stream's buffer would otherwise escape the check for silence.
    std::cout.flush();
    EXPECT_EQ(captured.Text(), "");

    // The steps after the failing one are not attempted.
    EXPECT_EQ(platform.GraphCreations(), row.failingStep >= 2 ? 1 : 0);
    // The failing step itself counts as attempted: a row with step 3 expects one graph, one
    // enumerator creation and no control query.
    EXPECT_EQ(platform.DeviceEnumCreations(), row.failingStep >= 3 ? 1 : 0);
    EXPECT_EQ(platform.graph.ControlQueries(), row.failingStep >= 4 ? 1 : 0);
    // The doubles don't delete themselves, so their counts can still be read after the run has let
    // go.
    EXPECT_EQ(platform.graph.References(), 0);
    EXPECT_EQ(platform.Devices().References(), 0);
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique.
INSTANTIATE_TEST_SUITE_P(Steps, StartUpFailureTest, testing::ValuesIn(kStartUpFailures),
                         [](const testing::TestParamInfo<StartUpFailure>& info) { return std::string(info.param.name); });

// Both categories are empty, yet the run is expected to succeed and reach its prompt. Boxes are
// recorded, so none waits for a user.
TEST(StartUpTest, AKeyPendingBeforeThePromptEndsTheRunAndStaysUnread) {
    StdoutCapture captured;
    RecordedBoxes boxes;
    FakePlatform platform(S_OK, S_OK);
    ASSERT_TRUE(platform.Registered());
    StdinPipe input;
    input.Write("k");

    EXPECT_EQ(RunOnNewThread(Apartment::Fresh), S_OK);

    const std::string output = captured.Text();
    const std::string prompt = test_support::kPromptLine;
    // Without this, a shorter output would make the unsigned subtraction below wrap around.
    ASSERT_GE(output.size(), prompt.size());
    EXPECT_EQ(output.substr(output.size() - prompt.size()), prompt) << "the prompt comes last";
    // The key was noticed but not consumed, so it's still in the pipe.
    EXPECT_EQ(input.TakePending(), "k");
    EXPECT_EQ(platform.graph.References(), 0);
    EXPECT_EQ(platform.Devices().References(), 0);
}

// With the writer closed and nothing written, standard input is at its end from the start; a run
// that waited for a real key would never return.
TEST(StartUpTest, TheEndOfInputCountsAsAKey) {
    RecordedBoxes boxes;
    FakePlatform platform(S_OK, S_OK);
    ASSERT_TRUE(platform.Registered());
    StdinPipe input;
    input.CloseWriter();
    EXPECT_EQ(RunOnNewThread(Apartment::Fresh), S_OK);
}

}  // namespace
