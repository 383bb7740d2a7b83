// audio-passthrough-devices as a user runs it: a process of its own over the scripted test
// devices and over a private PulseAudio server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "private_pulse.h"
#include "scripted_devices.h"
#include "subprocess.h"

namespace {

using test_support::PrivatePulse;
using test_support::Run;
using test_support::DeviceLine;
using test_support::ScriptedDevices;

const std::string CAPTURE_HEADING =
    "Capture devices, the program takes the first one named \"Front Mic (IDT High Definition \":\n";
const std::string RENDER_HEADING =
    "Render devices, the program takes the first one named \"Speakers/HP (IDT High Definitio\":\n";

// The sound server's own devices only: no other provider may add the machine's.
const char ONLY_PULSE[] =
    "GST_PLUGIN_FEATURE_RANK=alsadeviceprovider:NONE,pipewiredeviceprovider:NONE,jackdeviceprovider:NONE";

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

}  // namespace
