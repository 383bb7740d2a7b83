// The built program finding its two devices: exact standard output from the start to the
// prompt, with scripted devices and with a private sound server, PulseAudio and PipeWire.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "expect_routes_then_prompt.h"
#include "expected_console_text.h"
#include "private_sound_server.h"
#include "program_session.h"
#include "pty_process.h"
#include "scripted_devices.h"
#include "terminal_boxes.h"

namespace {

using test_support::DeviceLine;
using test_support::ExpectRoutesThenPrompt;
using test_support::kCaptureRouteName;
using test_support::kRenderRouteName;
using test_support::MatchTrace;
using test_support::PtyOptions;
using test_support::PtyProcess;
using test_support::RouteLines;

// The texts of the failures that finding a device, binding it or adding it can bring.
bool IsRouteFailure(const std::string& box) {
    static const std::set<std::string> texts = {
        "Unknown Error: 0x 1", "The requested object was not found.",
        "The audio devices cannot be listed: no device service could be started.",
        "The device has no value for the requested property.",
        "The device cannot be opened: it is not connected or not available.", "An argument is not valid."};
    return texts.count(box) > 0;
}

// Runs the program to its end: a key is already waiting, and error boxes wait for nobody.
struct ProgramRun {
    std::string output;
    std::vector<std::string> boxes;
};

ProgramRun RunProgram(const std::vector<std::string>& environment) {
    PtyOptions options;
    options.environment = test_support::HeadlessProgramEnvironment();
    options.environment.insert(options.environment.end(), environment.begin(), environment.end());
    options.controllingTerminal = false;
    options.separateStdout = true;
    options.typeAhead = "k";
    PtyProcess program({AUDIO_PASSTHROUGH_PATH}, options);
    EXPECT_TRUE(program.WaitForExit().Exited(0)) << program.TerminalOutput();
    return {program.StandardOutput(), test_support::TerminalBoxesOf(program.TerminalOutput())};
}

TEST(ProgramDevicesTest, FindsBothScriptedDevicesByTheirCutNames) {
    test_support::ScriptedDevices devices(
        DeviceLine("Audio/Source", "Line In (IDT High Definition Audio CODEC)", "tone") +
        DeviceLine("Audio/Source", "Mic", "tone") + DeviceLine("Audio/Source", "", "tone") +
        DeviceLine("Audio/Source", "Front Mic (IDT High Definition Audio CODEC)", "tone frequency=1000") +
        DeviceLine("Audio/Source", "Front Mic (IDT High Definition Audio CODEC)", "broken") +
        DeviceLine("Audio/Sink", "Speakers/HP (IDT High Definition Audio CODEC)", "record"));
    ProgramRun run = RunProgram(devices.Environment());

    ExpectRoutesThenPrompt(run.output, MatchTrace("Line In (IDT High Definition Au", kCaptureRouteName) +
                                           RouteLines(kCaptureRouteName) + RouteLines(kRenderRouteName));
    ASSERT_FALSE(run.boxes.empty());
    EXPECT_EQ(run.boxes[0], "The device has no value for the requested property.");
}

// GST_DEBUG=audio-passthrough:5 tells what the layer did, step by step, and leaves the
// program's own output as it was.
TEST(ProgramDevicesTest, ItsDebugCategoryTellsTheLookupTheLinkAndTheStart) {
    test_support::ScriptedDevices devices(
        DeviceLine("Audio/Source", "Front Mic (IDT High Definition Audio CODEC)", "tone frequency=1000") +
        DeviceLine("Audio/Sink", "Speakers/HP (IDT High Definition Audio CODEC)", "record"));
    std::string log = devices.FileNamed("debug.log");
    std::vector<std::string> environment = devices.Environment();
    environment.insert(environment.end(), {"GST_DEBUG=audio-passthrough:5", "GST_DEBUG_NO_COLOR=1", "GST_DEBUG_FILE=" + log});
    ProgramRun run = RunProgram(environment);

    EXPECT_EQ(run.output, test_support::TypicalRunOutput());
    std::ifstream file(log);
    std::string lines((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (const char* told : {"audio-passthrough", "Audio/Source: 1 devices",
                             "Audio/Sink device 0: \"Speakers/HP (IDT High Definition Audio CODEC)\"",
                             "link ", "Run: answers 0x0000000", "to PLAYING"}) {
        EXPECT_NE(lines.find(told), std::string::npos) << told << " missing from:\n" << lines;
    }
}

TEST(ProgramDevicesTest, AbsentAndBrokenDevicesAreEachReportedAndTheRunGoesOn) {
    test_support::ScriptedDevices devices(
        DeviceLine("Audio/Sink", "Speakers/HP (IDT High Definition Audio CODEC)", "broken"));
    ProgramRun run = RunProgram(devices.Environment());

    ExpectRoutesThenPrompt(run.output, MatchTrace(kRenderRouteName, kRenderRouteName) + kRenderRouteName + " found\n");
    ASSERT_GE(run.boxes.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(run.boxes.begin(), run.boxes.begin() + 3),
              (std::vector<std::string>{"Unknown Error: 0x 1", "The requested object was not found.",
                                        "The device cannot be opened: it is not connected or not available."}));
}

class ProgramServerDevicesTest : public testing::TestWithParam<test_support::SoundServerKind> {};

TEST_P(ProgramServerDevicesTest, FindsBothDevicesOfAPrivateSoundServer) {
    std::unique_ptr<test_support::PrivateSoundServer> server = test_support::StartSoundServer(GetParam());
    // Only the sound server's devices, through the providers a desktop on it has: nothing
    // scripted, every other provider hidden.
    test_support::ScriptedDevices noScriptedDevices;
    std::vector<std::string> environment = noScriptedDevices.Environment();
    environment.push_back("AUDIO_TEST_SHOWN_PROVIDERS=" + server->DeviceProviders());
    for (const std::string& entry : server->Environment()) environment.push_back(entry);
    ProgramRun run = RunProgram(environment);

    // Before the microphone, if anything, only "Monitor of Feed", too short to be traced.
    ExpectRoutesThenPrompt(run.output, RouteLines(kCaptureRouteName) + RouteLines(kRenderRouteName));
    for (const std::string& box : run.boxes) EXPECT_FALSE(IsRouteFailure(box)) << box;
}

INSTANTIATE_TEST_SUITE_P(Servers, ProgramServerDevicesTest, testing::ValuesIn(test_support::AllSoundServers()),
                         test_support::SoundServerName());

}  // namespace
