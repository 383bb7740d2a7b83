// audio-passthrough-devices as a user runs it: a process of its own over the scripted test
// devices, on a pipe and on a terminal, and over a private PulseAudio server and a private
// PipeWire.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "private_pipewire.h"
#include "private_pulse.h"
#include "pty_process.h"
#include "scripted_devices.h"
#include "subprocess.h"
#include "terminal_controls.h"

namespace {

using test_support::PrivatePipeWire;
using test_support::PrivatePulse;
using test_support::Run;
using test_support::DeviceLine;
using test_support::OnlyLineEndsAmongControls;
using test_support::PtyOptions;
using test_support::PtyProcess;
using test_support::ScriptedDevices;

const std::string CAPTURE_HEADING =
    "Capture devices, the program takes the first one named \"Front Mic (IDT High Definition \":\n";
const std::string RENDER_HEADING =
    "Render devices, the program takes the first one named \"Speakers/HP (IDT High Definitio\":\n";

// The sound server's own devices only: no other provider may add the machine's.
const char ONLY_PULSE[] =
    "GST_PLUGIN_FEATURE_RANK=alsadeviceprovider:NONE,pipewiredeviceprovider:NONE,jackdeviceprovider:NONE";

// Text as a terminal shows it: each line feed ends in "\r\n".
std::string LinesOnTerminal(const std::string& text) {
    std::string shown;
    for (char byte : text) shown += byte == '\n' ? "\r\n" : std::string(1, byte);
    return shown;
}

// PipeWire's devices through both ways a PipeWire desktop offers them: its own provider and its
// PulseAudio server's.
const char PIPEWIRE_DESKTOP[] = "GST_PLUGIN_FEATURE_RANK=alsadeviceprovider:NONE,jackdeviceprovider:NONE";

struct Result {
    int status;
    std::string output;
};

// Standard error joins standard output, so a test sees every line, in order.
Result RunDevicesCommand(const std::vector<std::string>& environment) {
    Result result;
    result.status = Run({"sh", "-c", "exec \"$0\" 2>&1", AP_DEVICES_COMMAND}, environment, &result.output);
    return result;
}

TEST(DevicesCommandTest, ListsTheScriptedDevicesWithTheCutNamesAndMarksThePickedOnes) {
    ScriptedDevices devices(DeviceLine("Audio/Source", "Mikrofonanschluss für Kopfhörer (vorne links)", "tone") +
                            DeviceLine("Audio/Source", "Podcast Microphone Model 12345\U0001F399 Pro", "tone") +
                            DeviceLine("Audio/Source", "", "tone") +
                            DeviceLine("Audio/Source", "Front Mic (IDT High Definition Audio CODEC)", "tone") +
                            DeviceLine("Audio/Source", "Front Mic (IDT High Definition Audio CODEC) 2", "tone") +
                            DeviceLine("Audio/Sink", "HDMI", "record") +
                            DeviceLine("Audio/Sink", "Speakers/HP (IDT High Definition Audio CODEC)", "record"));
    Result result = RunDevicesCommand(devices.Environment());
    EXPECT_EQ(result.status, 0);
    // The emoji's two units do not fit in 31, so the name keeps 30.
    EXPECT_EQ(result.output,
              CAPTURE_HEADING +
                  "  31 \"Mikrofonanschluss für Kopfhörer\" Mikrofonanschluss für Kopfhörer (vorne links)\n"
                  "  30 \"Podcast Microphone Model 12345\" Podcast Microphone Model 12345\U0001F399 Pro\n"
                  "  -- the name cannot be read: The device has no value for the requested property. (0x80070490)\n"
                  "* 31 \"Front Mic (IDT High Definition \" Front Mic (IDT High Definition Audio CODEC)\n"
                  "  31 \"Front Mic (IDT High Definition \" Front Mic (IDT High Definition Audio CODEC) 2\n" +
                  RENDER_HEADING +
                  "   4 \"HDMI\" HDMI\n"
                  "* 31 \"Speakers/HP (IDT High Definitio\" Speakers/HP (IDT High Definition Audio CODEC)\n");
}

TEST(DevicesCommandTest, SaysWhenNoDeviceHasTheNameOrACategoryIsEmpty) {
    ScriptedDevices devices(DeviceLine("Audio/Source", "Front Mic (IDT High Definition", "tone"));
    Result result = RunDevicesCommand(devices.Environment());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, CAPTURE_HEADING +
                                 "  30 \"Front Mic (IDT High Definition\" Front Mic (IDT High Definition\n"
                                 "  no device has that name\n" +
                                 RENDER_HEADING + "  no devices\n");
}

struct HostileName {
    // The name as the provider gives it, in UTF-8; short, so that the cut name is all of it.
    std::string name;
    int units;
    // The name as the listing shows it on a pipe, as before, and on a terminal.
    std::string onPipe;
    std::string onTerminal;
};

const std::string FFFD = "\uFFFD";

// Line breaks and the other C0 controls are stand-ins wherever the listing goes; a terminal
// also gets the C1 controls (U+009B is the CSI) and the bidirectional controls as stand-ins.
const HostileName HOSTILE_NAMES[] = {
    {"Mic \x1b]0;PWNED\x07", 14, "Mic " + FFFD + "]0;PWNED" + FFFD, "Mic " + FFFD + "]0;PWNED" + FFFD},
    {"Mic \x1b[2J\x1b[1;1H", 14, "Mic " + FFFD + "[2J" + FFFD + "[1;1H", "Mic " + FFFD + "[2J" + FFFD + "[1;1H"},
    {"Mic\x07\x08\x08\rX", 8, "Mic" + FFFD + FFFD + FFFD + FFFD + "X", "Mic" + FFFD + FFFD + FFFD + FFFD + "X"},
    {"Mic \u009B31m", 8, "Mic \u009B31m", "Mic " + FFFD + "31m"},
    {"Mic \u202Eevil\u202C", 10, "Mic \u202Eevil\u202C", "Mic " + FFFD + "evil" + FFFD},
    {"Mic \u2066x\u2069 \u200F", 9, "Mic \u2066x\u2069 \u200F", "Mic " + FFFD + "x" + FFFD + " \u200F"},
};

std::string HostileDevices() {
    std::string script;
    for (const HostileName& hostile : HOSTILE_NAMES) script += DeviceLine("Audio/Source", hostile.name, "tone");
    return script;
}

std::string HostileListing(std::string HostileName::*shown) {
    std::string listing = CAPTURE_HEADING;
    for (const HostileName& hostile : HOSTILE_NAMES) {
        char units[8];
        std::snprintf(units, sizeof units, "%4d", hostile.units);
        listing += std::string(units) + " \"" + hostile.*shown + "\" " + hostile.*shown + "\n";
    }
    return listing + "  no device has that name\n" + RENDER_HEADING + "  no devices\n";
}

TEST(DevicesCommandTest, OnAPipeHostileNamesKeepToTheirLinesAsBefore) {
    ScriptedDevices devices(HostileDevices());
    Result result = RunDevicesCommand(devices.Environment());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, HostileListing(&HostileName::onPipe));
}

TEST(DevicesCommandTest, OnATerminalHostileNamesShowEveryControlAsAStandIn) {
    ScriptedDevices devices(HostileDevices());
    PtyOptions options;
    options.environment = devices.Environment();
    PtyProcess command({AP_DEVICES_COMMAND}, options);
    EXPECT_TRUE(command.WaitForExit().Exited(0)) << command.TerminalOutput();
    EXPECT_EQ(command.TerminalOutput(), LinesOnTerminal(HostileListing(&HostileName::onTerminal)));
    EXPECT_TRUE(OnlyLineEndsAmongControls(command.TerminalOutput())) << command.TerminalOutput();
}

TEST(DevicesCommandTest, ListsTheDevicesOfAPulseAudioServerAsItNamesThem) {
    PrivatePulse pulse(PrivatePulse::StandardDevices() +
                       "load-module module-null-sink sink_name=kitchen "
                       "sink_properties=\"device.description='Küchenlautsprecher im Wohnzimmer'\"\n");
    std::vector<std::string> environment = pulse.Environment();
    environment.push_back(ONLY_PULSE);
    Result result = RunDevicesCommand(environment);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output,
              CAPTURE_HEADING +
                  "  15 \"Monitor of Feed\" Monitor of Feed\n"
                  "* 31 \"Front Mic (IDT High Definition \" Front Mic (IDT High Definition Audio CODEC)\n"
                  "  31 \"Monitor of Speakers/HP (IDT Hig\" Monitor of Speakers/HP (IDT High Definition Audio CODEC)\n"
                  "  31 \"Monitor of Küchenlautsprecher i\" Monitor of Küchenlautsprecher im Wohnzimmer\n" +
                  RENDER_HEADING +
                  "   4 \"Feed\" Feed\n"
                  "* 31 \"Speakers/HP (IDT High Definitio\" Speakers/HP (IDT High Definition Audio CODEC)\n"
                  "  31 \"Küchenlautsprecher im Wohnzimme\" Küchenlautsprecher im Wohnzimmer\n");
}

// A device seen through two providers is one device: one line each, and one marked per route.
TEST(DevicesCommandTest, ListsEachDeviceOfAPipeWireDesktopOnce) {
    PrivatePipeWire pipewire(PrivatePipeWire::StandardDevices() +
                             "load-module module-null-sink sink_name=kitchen "
                             "sink_properties=\"device.description='Küchenlautsprecher im Wohnzimmer'\"\n");
    std::vector<std::string> environment = pipewire.Environment();
    environment.push_back(PIPEWIRE_DESKTOP);
    Result result = RunDevicesCommand(environment);
    EXPECT_EQ(result.status, 0);
    std::map<std::string, int> lines;
    std::istringstream listing(result.output);
    for (std::string line; std::getline(listing, line);) ++lines[line];
    for (const auto& [line, count] : lines) EXPECT_EQ(count, 1) << line << "\n" << result.output;
    EXPECT_EQ(lines["* 31 \"Front Mic (IDT High Definition \" Front Mic (IDT High Definition Audio CODEC)"], 1)
        << result.output;
    EXPECT_EQ(lines["* 31 \"Speakers/HP (IDT High Definitio\" Speakers/HP (IDT High Definition Audio CODEC)"], 1)
        << result.output;
    EXPECT_EQ(lines["  31 \"Küchenlautsprecher im Wohnzimme\" Küchenlautsprecher im Wohnzimmer"], 1) << result.output;
    EXPECT_EQ(lines["   4 \"Feed\" Feed"], 1) << result.output;
}

}  // namespace
