/*
 * Runs the device lookup and the route set-up against fake devices and a fake graph, and checks
 * what they write, what they report in boxes and what they hand back. A test describes a
 * category's devices, calls Find or SetUp, which keep the console text in the fixture, and
 * compares the results. Whatever moniker or filter comes back belongs to the test, which must
 * release it before TearDown counts the objects still held.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_text.h"
#include "devices/device_lookup.h"
#include "devices/device_routes.h"
#include "error_text.h"
#include "expected_console_text.h"
#include "fake_devices.h"
#include "fake_graph.h"
#include "recorded_boxes.h"
#include "devices/route_table.h"

namespace {

using test_support::FakeCategory;
using test_support::FakeDevice;
using test_support::FakeDeviceEnum;
using test_support::FakeGraph;
using test_support::MatchTrace;
using test_support::Named;
using test_support::TextOf;

// Both names are exactly 31 units long, and the trailing space of the first counts. The lookup
// compares whole names, so trimming either one would break the matches below.
const std::u16string CAPTURE_NAME = u"Front Mic (IDT High Definition ";
const std::u16string RENDER_NAME = u"Speakers/HP (IDT High Definitio";
const std::string CAPTURE_NAME_UTF8 = test_support::kCaptureRouteName;
const std::string RENDER_NAME_UTF8 = test_support::kRenderRouteName;

// Every test ends with each moniker, bag, enumerator and filter of the fakes released; the
// device enumerator and the graph, only lent to the code under test, have none of theirs kept.
class DeviceLookupTest : public testing::Test {
protected:
    void TearDown() override {
        // Runs after the test body, so a moniker or filter the test itself forgot to release fails
        // here too.
        test_support::HeldObjects held = test_support::CountHeldAndLetGo();
        EXPECT_EQ(held.enumerators, 0);
        EXPECT_EQ(held.monikers, 0);
        EXPECT_EQ(held.bags, 0);
        EXPECT_EQ(held.filters, 0);
    }

    // The lookup alone, with what it wrote and reported.
    IMoniker* Find(FakeDeviceEnum& deviceEnum, const std::u16string& wanted) {
        // The name is lent for the call and freed straight after it; the moniker returned doesn't
        // depend on it.
        BSTR name = SysAllocString(wanted.c_str());
        IMoniker* pMoniker = NULL;
        console = ConsoleTextOf([&] { pMoniker = FindDeviceMoniker(&deviceEnum, CLSID_AudioInputDeviceCategory, name); });
        SysFreeString(name);
        EXPECT_EQ(deviceEnum.References(), 0);
        // The caller owns this reference, or gets null when nothing matched.
        return pMoniker;
    }

    // A whole route set-up: lookup, filter, addition.
    void SetUp(FakeDeviceEnum& deviceEnum, FakeGraph& graph, int route) {
        // The parameters keep this apart from GoogleTest's own SetUp, which it hides but doesn't
        // override. It fills deviceClsid and device, so a test that gets a moniker or filter ends
        // with ReleaseRoute.
        console = ConsoleTextOf(
            [&] { SetUpDeviceRoute(&graph, &deviceEnum, DEVICE_ROUTES[route], &deviceClsid, &device); });
        EXPECT_EQ(deviceEnum.References(), 0);
        EXPECT_EQ(graph.References(), 0);
    }

    // Also called when only the moniker was obtained, with the filter still null.
    void ReleaseRoute() {
        SafeRelease(&device.pFilter);
        SafeRelease(&device.pMoniker);
    }

    // The texts of the boxes shown so far.
    std::vector<std::u16string> BoxTexts() const {
        std::vector<std::u16string> texts;
        for (const test_support::ShownBox& box : boxes.Shown()) texts.push_back(box.text);
        return texts;
    }

    // Collects boxes over the whole test, whereas console is replaced by each Find or SetUp.
    test_support::RecordedBoxes boxes;
    std::string console;
    CLSID deviceClsid = {};
    RouteDevice device = {};
};

// An empty category answers S_FALSE, which isn't a failure but is still reported: its value 1 has
// no platform text and reads "0x 1". The lookup then yields no moniker, which gives the second
// box. The category id is filled in all the same, and there is nothing to release.
TEST_F(DeviceLookupTest, EmptyCategoryIsReportedAndTheMissingDeviceThen) {
    FakeDeviceEnum deviceEnum(FakeCategory{{}, S_FALSE});
    FakeGraph graph;
    SetUp(deviceEnum, graph, CAPTURE_ROUTE);

    EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{u"Unknown Error: 0x 1", TextOf(VFW_E_NOT_FOUND)}));
    EXPECT_EQ(console, "");
    EXPECT_EQ(device.pMoniker, nullptr);
    EXPECT_EQ(device.pFilter, nullptr);
    EXPECT_TRUE(graph.AddedNames().empty());
    EXPECT_EQ(deviceClsid, CLSID_AudioInputDeviceCategory);
    EXPECT_EQ(deviceEnum.AskedCategory(), CLSID_AudioInputDeviceCategory);
}

// Positions 1 and 2 both match, so the answer must be 1. The bags at 2 and 3 staying unopened
// shows that the search stopped there.
TEST_F(DeviceLookupTest, FirstOfTwoMatchingDevicesIsTakenAndLaterOnesAreNotExamined) {
    FakeDeviceEnum deviceEnum(
        FakeCategory{{Named(u"Line In"), Named(CAPTURE_NAME), Named(CAPTURE_NAME), Named(u"Later")}});
    IMoniker* pMoniker = Find(deviceEnum, CAPTURE_NAME);

    EXPECT_EQ(test_support::DevicePosition(pMoniker), 1);
    // One trace, although two devices were examined: "Line In" has 7 units against 31, and names
    // of different length are not traced.
    EXPECT_EQ(console, MatchTrace(CAPTURE_NAME_UTF8, CAPTURE_NAME_UTF8) + CAPTURE_NAME_UTF8 + " found\n");
    EXPECT_EQ(deviceEnum.Uses(CLSID_AudioInputDeviceCategory)[2].storageOpened, 0);
    EXPECT_EQ(deviceEnum.Uses(CLSID_AudioInputDeviceCategory)[3].storageOpened, 0);
    EXPECT_TRUE(BoxTexts().empty());
    SafeRelease(&pMoniker);
}

// All three devices carry the wanted name. The first fails when its bag is opened, the second when
// its name is read, so neither reaches the comparison; each leaves a box, and position 2 is taken.
TEST_F(DeviceLookupTest, DeviceWithoutBagOrNameIsReportedAndTheSearchGoesOn) {
    FakeDevice noBag = Named(CAPTURE_NAME);
    noBag.storageResult = E_ACCESSDENIED;
    FakeDevice noName = Named(CAPTURE_NAME);
    noName.readResult = E_INVALIDARG;
    FakeDeviceEnum deviceEnum(FakeCategory{{noBag, noName, Named(CAPTURE_NAME)}});
    IMoniker* pMoniker = Find(deviceEnum, CAPTURE_NAME);

    EXPECT_EQ(test_support::DevicePosition(pMoniker), 2);
    EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{TextOf(E_ACCESSDENIED), TextOf(E_INVALIDARG)}));
    EXPECT_EQ(console, MatchTrace(CAPTURE_NAME_UTF8, CAPTURE_NAME_UTF8) + CAPTURE_NAME_UTF8 + " found\n");
    SafeRelease(&pMoniker);
}

// The candidates have 8, 45, 31 and 0 units. The second begins with the whole wanted name and
// still doesn't match. Only the third has the right length and is traced, but its lower-case
// letters rule it out.
TEST_F(DeviceLookupTest, OnlyNamesOf31UnitsAreTraced) {
    FakeDeviceEnum deviceEnum(FakeCategory{{Named(u"Speakers"), Named(u"Speakers/HP (IDT High Definition Audio CODEC)"),
                                            Named(u"speakers/hp (idt high definitio"), Named(u"")}});
    IMoniker* pMoniker = Find(deviceEnum, RENDER_NAME);

    EXPECT_EQ(pMoniker, nullptr);
    EXPECT_EQ(console, MatchTrace("speakers/hp (idt high definitio", RENDER_NAME_UTF8));
    EXPECT_TRUE(BoxTexts().empty());
}

// After its one device the enumerator answers E_FAIL instead of S_FALSE. The lookup treats both as
// the end, so it returns null and shows no box.
TEST_F(DeviceLookupTest, EnumerationEndingInFailureIsTheEndOfTheListWithoutReport) {
    FakeDeviceEnum deviceEnum(FakeCategory{{Named(u"Line In")}, S_OK, E_FAIL});
    IMoniker* pMoniker = Find(deviceEnum, CAPTURE_NAME);

    EXPECT_EQ(pMoniker, nullptr);
    EXPECT_EQ(console, "");
    EXPECT_TRUE(BoxTexts().empty());
}

// One space ends the name and another precedes the next word.
TEST_F(DeviceLookupTest, CaptureNameEndsInASpaceSoItsLinesCarryTwo) {
    FakeDeviceEnum deviceEnum(FakeCategory{{Named(CAPTURE_NAME)}});
    FakeGraph graph;
    SetUp(deviceEnum, graph, CAPTURE_ROUTE);

    EXPECT_EQ(console, MatchTrace(CAPTURE_NAME_UTF8, CAPTURE_NAME_UTF8) +
                           "Front Mic (IDT High Definition  found\n"
                           "Device initiation successful...\n"
                           "Addition of Front Mic (IDT High Definition  successful...\n");
    // The filter joins the graph under the device's friendly name.
    EXPECT_EQ(graph.AddedNames(), std::vector<std::u16string>{CAPTURE_NAME});
    EXPECT_NE(device.pFilter, nullptr);
    EXPECT_TRUE(BoxTexts().empty());
    ReleaseRoute();
}

// The match is written before the filter is made, so the "found" line stays although binding
// fails. The moniker is handed out even so and has to be released.
TEST_F(DeviceLookupTest, FilterThatCannotBeMadeIsReportedAndNothingIsAdded) {
    FakeDevice unbindable = Named(RENDER_NAME);
    unbindable.bindResult = E_OUTOFMEMORY;
    FakeDeviceEnum deviceEnum(FakeCategory{{unbindable}});
    FakeGraph graph;
    SetUp(deviceEnum, graph, RENDER_ROUTE);

    EXPECT_EQ(console, MatchTrace(RENDER_NAME_UTF8, RENDER_NAME_UTF8) + RENDER_NAME_UTF8 + " found\n");
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{TextOf(E_OUTOFMEMORY)});
    EXPECT_NE(device.pMoniker, nullptr);
    EXPECT_EQ(device.pFilter, nullptr);
    EXPECT_TRUE(graph.AddedNames().empty());
    ReleaseRoute();
}

// VFW_S_DUPLICATE_NAME is a success code other than S_OK: the line is written and no box appears.
// E_INVALIDARG gives one box and no line.
TEST_F(DeviceLookupTest, AdditionIsReportedOnFailureAndWrittenOnAnySuccess) {
    struct {
        HRESULT addResult;
        bool written;
    } cases[] = {{VFW_S_DUPLICATE_NAME, true}, {E_INVALIDARG, false}};
    for (const auto& addition : cases) {
        SCOPED_TRACE(addition.addResult);
        FakeDeviceEnum deviceEnum(FakeCategory{{Named(RENDER_NAME)}});
        FakeGraph graph(addition.addResult);
        // The recorder isn't emptied between cases, so each case counts from here.
        size_t boxesBefore = boxes.Shown().size();
        SetUp(deviceEnum, graph, RENDER_ROUTE);

        const std::string line = "Addition of " + RENDER_NAME_UTF8 + " successful...\n";
        // Searched for rather than compared, because the trace and the other lines precede it.
        EXPECT_EQ(console.find(line) != std::string::npos, addition.written);
        EXPECT_EQ(boxes.Shown().size() - boxesBefore, addition.written ? 0u : 1u);
        ReleaseRoute();
    }
}

}  // namespace
