// audio-passthrough-devices --use and --use-none as a user runs them, on a private PulseAudio and
// a private PipeWire whose devices have names of their own: the two devices named, listed with
// their marks, replaced rather than added to, removed again, the way to keep them working at the
// server's next start; and every mistake refused with nothing changed on the server.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "private_pipewire.h"
#include "private_pulse.h"
#include "private_sound_server.h"
#include "program_session.h"
#include "scripted_devices.h"
#include "subprocess.h"

namespace {

using test_support::PrivateSoundServer;
using test_support::SoundServerKind;

// Stands where a control character that was typed must show in an expected error. It has to stay
// above MISTAKE_CASES: objects at namespace scope are initialized in the order of their
// definitions, and that table copies this string while it is built.
const std::string FFFD = "\uFFFD";

// The two streams are kept apart because the tests check each one whole: a success must leave the
// errors empty, and a refusal must leave the output empty.
struct CommandRun {
    int status;
    std::string output;
    std::string errors;
};

// Runs the command with that environment, standard error kept apart.
CommandRun RunDevicesCommand(const std::vector<std::string>& environment, const std::vector<std::string>& arguments) {
    // Scripts no devices here; it provides a path for the errors file and stays in scope until
    // that file has been read.
    test_support::ScriptedDevices files;
    std::string errorsPath = files.FileNamed("errors.txt");
    // The "sh" after the script becomes $0 and errorsPath becomes $1. The path is saved before the
    // shift, so that "$@" is then just the command and its arguments, with "USB Microphone" still
    // one argument thanks to the quotes. With exec the command takes the shell's place, so the
    // status is its own.
    std::vector<std::string> command = {"sh", "-c", "errors=$1; shift; exec \"$@\" 2>\"$errors\"", "sh", errorsPath,
                                        AP_DEVICES_COMMAND};
    command.insert(command.end(), arguments.begin(), arguments.end());
    CommandRun run;
    run.status = test_support::Run(command, environment, &run.output);
    std::ifstream errors(errorsPath);
    std::stringstream text;
    text << errors.rdbuf();
    run.errors = text.str();
    return run;
}

// The same, seeing the server's devices as the program would.
CommandRun RunDevicesCommand(const PrivateSoundServer& server, const std::vector<std::string>& arguments) {
    // A named local rather than a temporary in the call, so that it lives until the command has
    // ended.
    test_support::ScriptedDevices noScriptedDevices;
    return RunDevicesCommand(test_support::SoundServerProgramEnvironment(noScriptedDevices, server), arguments);
}

// What the server has loaded: every module, with its arguments.
std::string Modules(const PrivateSoundServer& server) {
    std::string listed;
    // The short listing gives each module's index, name and arguments on a line. Two equal texts
    // therefore mean that the same modules are still loaded, not just as many of them.
    server.Pactl({"list", "short", "modules"}, &listed);
    return listed;
}

// The lines of the text that hold the part (every line, for an empty part).
size_t LinesWith(const std::string& text, const std::string& part) {
    size_t count = 0;
    std::istringstream lines(text);
    // A match adds 1 however often the part occurs in the line. An empty part is found at position
    // 0 of any line, even an empty one, so it never gives npos and the result is the number of
    // lines.
    for (std::string line; std::getline(lines, line);) count += line.find(part) != std::string::npos;
    return count;
}

// These sentences carry the full names, while the quoted names in the listing are cut to 31 units.
const std::string MADE_LINES =
    "The capture device \"USB Microphone\" is now also named \"Front Mic (IDT High Definition Audio CODEC)\".\n"
    "The render device \"Headphones\" is now also named \"Speakers/HP (IDT High Definition Audio CODEC)\".\n";

// The space before the closing quote belongs to the name: "Front Mic (IDT High Definition" is 30
// units and the space is the 31st.
const std::string CAPTURE_HEADING =
    "Capture devices, the program takes the first one named \"Front Mic (IDT High Definition \":\n";
const std::string RENDER_HEADING =
    "Render devices, the program takes the first one named \"Speakers/HP (IDT High Definitio\":\n";
// A sink's monitor counts as a capture device, so the two sinks "Feed" and "Headphones" add two
// lines beside the microphone. The number is the length of the quoted name: "Monitor of " is 11
// and "Headphones" 10, which makes 21.
const std::string SERVER_CAPTURE_LINES =
    "  15 \"Monitor of Feed\" Monitor of Feed\n"
    "  14 \"USB Microphone\" USB Microphone\n"
    "  21 \"Monitor of Headphones\" Monitor of Headphones\n";
const std::string SERVER_RENDER_LINES =
    "   4 \"Feed\" Feed\n"
    "  10 \"Headphones\" Headphones\n";

// Naming two devices adds three lines, because the new sink brings a monitor of its own among the
// capture devices. With the two headings that makes ten lines, a count that the restart test
// relies on.
const std::string NAMED_LISTING =
    CAPTURE_HEADING + SERVER_CAPTURE_LINES +
    "* 31 \"Front Mic (IDT High Definition \" Front Mic (IDT High Definition Audio CODEC)\n"
    "  31 \"Monitor of Speakers/HP (IDT Hig\" Monitor of Speakers/HP (IDT High Definition Audio CODEC)\n" +
    RENDER_HEADING + SERVER_RENDER_LINES +
    "* 31 \"Speakers/HP (IDT High Definitio\" Speakers/HP (IDT High Definition Audio CODEC)\n";

// Without the made devices nothing is marked, and each of the two lists ends by saying so.
const std::string UNNAMED_LISTING = CAPTURE_HEADING + SERVER_CAPTURE_LINES + "  no device has that name\n" +
                                    RENDER_HEADING + SERVER_RENDER_LINES + "  no device has that name\n";

// Serves both as the text to look for among the loaded modules and as part of the PulseAudio lines
// for keeping the names. The single quotes hold the description together across its spaces, inside
// the double quotes around the whole property list.
const char SOURCE_ARGUMENTS[] =
    "source_name=audio_passthrough_capture master=\"usbmic\" "
    "source_properties=\"device.description='Front Mic (IDT High Definition Audio CODEC)'\"";
const char SINK_ARGUMENTS[] =
    "sink_name=audio_passthrough_render master=\"headphones\" "
    "sink_properties=\"device.description='Speakers/HP (IDT High Definition Audio CODEC)'\"";

const std::string LASTING_INTRODUCTION =
    "The names last until the sound server restarts; \"audio-passthrough-devices --use-none\" removes them sooner.\n";

// The lines that keep the names, as each server takes them.
std::string LastingLines(SoundServerKind kind) {
    // PulseAudio takes the module arguments as they stand. Between .nofail and .fail a module that
    // cannot load, for instance because its master is absent, does not stop the server from
    // starting.
    if (kind == SoundServerKind::PulseAudio) {
        return "To keep them, write these lines in ~/.config/pulse/default.pa, then run \"pulseaudio -k\":\n"
               "# The system's own set-up, once, at the top of the file:\n"
               ".include /etc/pulse/default.pa\n"
               "# The names audio-passthrough looks for, where the devices are there at the start:\n"
               ".nofail\n"
               "load-module module-remap-source " + std::string(SOURCE_ARGUMENTS) + "\n"
               "load-module module-remap-sink " + SINK_ARGUMENTS + "\n"
               ".fail\n";
    }
    // Here the arguments sit inside a quoted string, so each inner quote is printed with a
    // backslash: master="usbmic" comes out as master=\"usbmic\". The text is spelled out rather
    // than built from SOURCE_ARGUMENTS and SINK_ARGUMENTS, so a change to those must be made here
    // too.
    return "To keep them, write these lines in ~/.config/pipewire/pipewire-pulse.conf.d/51-audio-passthrough.conf, "
           "then run \"systemctl --user restart pipewire-pulse\":\n"
           "pulse.cmd = [\n"
           "  { cmd = \"load-module\" args = \"module-remap-source source_name=audio_passthrough_capture "
           "master=\\\"usbmic\\\" source_properties=\\\"device.description='Front Mic (IDT High Definition Audio "
           "CODEC)'\\\"\" flags = [ nofail ] }\n"
           "  { cmd = \"load-module\" args = \"module-remap-sink sink_name=audio_passthrough_render "
           "master=\\\"headphones\\\" sink_properties=\\\"device.description='Speakers/HP (IDT High Definition "
           "Audio CODEC)'\\\"\" flags = [ nofail ] }\n"
           "]\n";
}

// The order matters to the command: the capture device first, then the render device.
const std::vector<std::string> USE = {"--use", "USB Microphone", "Headphones"};
const std::vector<std::string> USE_NONE = {"--use-none"};

// Each test gets a fresh server of the kind given by its parameter, so names made in one test
// cannot show up in another.
class DevicesNamingTest : public testing::TestWithParam<SoundServerKind> {
protected:
    void SetUp() override { server_ = test_support::StartSoundServer(GetParam(), PrivateSoundServer::OtherNamedDevices()); }

    std::unique_ptr<PrivateSoundServer> server_;
};

TEST_P(DevicesNamingTest, UseNamesTheTwoDevicesListsThemMarkedAndShowsHowToKeepThem) {
    std::string before = Modules(*server_);
    CommandRun run = RunDevicesCommand(*server_, USE);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    // The whole output is compared, so the order counts too: what was made, the listing with the
    // new devices already in it, then how to keep them.
    EXPECT_EQ(run.output, MADE_LINES + NAMED_LISTING + LASTING_INTRODUCTION + LastingLines(GetParam()));
    // Two modules more, and nothing else changed.
    std::string after = Modules(*server_);
    // The empty part counts all modules; the two checks after it tell which two were added.
    EXPECT_EQ(LinesWith(after, ""), LinesWith(before, "") + 2) << after;
    EXPECT_EQ(LinesWith(after, SOURCE_ARGUMENTS), 1u) << after;
    EXPECT_EQ(LinesWith(after, SINK_ARGUMENTS), 1u) << after;
}

TEST_P(DevicesNamingTest, UseAgainReplacesWhatItMadeBefore) {
    // Other devices than in USE, so that the second run cannot pass by leaving the first pair in
    // place: the masters in SOURCE_ARGUMENTS and SINK_ARGUMENTS are those of USE.
    CommandRun first = RunDevicesCommand(*server_, {"--use", "Monitor of Feed", "Feed"});
    ASSERT_EQ(first.status, 0) << first.errors;
    CommandRun again = RunDevicesCommand(*server_, USE);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.errors, "");
    EXPECT_EQ(again.output, MADE_LINES + NAMED_LISTING + LASTING_INTRODUCTION + LastingLines(GetParam()));
    std::string modules = Modules(*server_);
    // One line for the source and one for the sink. Had the second run added to the first, there
    // would be four.
    EXPECT_EQ(LinesWith(modules, "audio_passthrough_"), 2u) << modules;
    EXPECT_EQ(LinesWith(modules, SOURCE_ARGUMENTS), 1u) << modules;
    EXPECT_EQ(LinesWith(modules, SINK_ARGUMENTS), 1u) << modules;
}

TEST_P(DevicesNamingTest, UseNoneRemovesOnlyWhatUseMade) {
    std::string before = Modules(*server_);
    ASSERT_EQ(RunDevicesCommand(*server_, USE).status, 0);
    CommandRun run = RunDevicesCommand(*server_, USE_NONE);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output, "The names that --use gave are removed.\n" + UNNAMED_LISTING);
    // Equal text, not just an equal count: the modules that were there before must have been
    // neither removed nor loaded anew.
    EXPECT_EQ(Modules(*server_), before);

    // Removing when nothing is left is a success with a message of its own, not a mistake.
    CommandRun again = RunDevicesCommand(*server_, USE_NONE);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.output, "No names given by --use were there to remove.\n" + UNNAMED_LISTING);
    EXPECT_EQ(Modules(*server_), before);
}

// The lines printed for keeping the names, taken as the user would, make them at the next start
// of a server of the same kind.
TEST_P(DevicesNamingTest, TheLinesThatKeepTheNamesMakeThemAtTheNextStart) {
    CommandRun run = RunDevicesCommand(*server_, USE);
    ASSERT_EQ(run.status, 0) << run.errors;
    // The search for ":\n" starts at "To keep them" because the two headings of the listing end
    // the same way. The 2 steps over the colon and the line feed, so the text begins with the
    // first line to be written in the file.
    std::string kept = run.output.substr(run.output.find(":\n", run.output.find("To keep them")) + 2);
    // Stops the first server before the second starts; the text to keep is a copy and does not
    // depend on it.
    server_.reset();

    std::unique_ptr<PrivateSoundServer> restarted;
    if (GetParam() == SoundServerKind::PulseAudio) {
        // A private server has no system set-up to include; its devices stand in for it.
        std::string script = PrivateSoundServer::OtherNamedDevices();
        std::istringstream lines(kept);
        for (std::string line; std::getline(lines, line);) {
            // Searching backwards from position 0 can match at the start of the line alone, so
            // this is a test for a prefix. The comments, .nofail and .fail go into the script as
            // printed.
            if (line.rfind(".include ", 0) != 0) script += line + "\n";
        }
        restarted = std::make_unique<test_support::PrivatePulse>(script);
    } else {
        // PipeWire takes the printed text as a piece of configuration, apart from the script that
        // makes the devices.
        restarted = std::make_unique<test_support::PrivatePipeWire>(PrivateSoundServer::OtherNamedDevices(), kept);
    }
    // The made devices join their masters as those come.
    CommandRun listing;
    // Waits up to 50 times 100 ms, 5 seconds beside the time the commands take. If the two marked
    // lines never come, the loop just ends and the checks below fail, showing the last listing.
    for (int attempt = 0; attempt < 50; ++attempt) {
        // Without arguments the command lists the devices and names nothing, so it can be repeated
        // freely.
        listing = RunDevicesCommand(*restarted, {});
        if (LinesWith(listing.output, "* 31 ") == 2) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(listing.status, 0);
    // The server's own devices may come after the two, made first.
    EXPECT_EQ(LinesWith(listing.output, "* 31 \"Front Mic (IDT High Definition \" Front Mic (IDT High Definition Audio CODEC)"), 1u)
        << listing.output;
    EXPECT_EQ(LinesWith(listing.output, "* 31 \"Speakers/HP (IDT High Definitio\" Speakers/HP (IDT High Definition Audio CODEC)"), 1u)
        << listing.output;
    // Compares the number of lines, ten, and not the text, since the order may differ from that of
    // NAMED_LISTING.
    EXPECT_EQ(LinesWith(listing.output, ""), LinesWith(NAMED_LISTING, "")) << listing.output;
}

INSTANTIATE_TEST_SUITE_P(Servers, DevicesNamingTest, testing::ValuesIn(test_support::AllSoundServers()),
                         test_support::SoundServerName());

// The errors are all that standard error must hold, to the last line feed; the label tells which
// case failed.
struct MistakeCase {
    const char* label;
    std::vector<std::string> arguments;
    std::string errors;
};

// Beside the devices under their own names: two that share one, and one whose server name is a
// number, which the server would read as another device's index.
std::string DevicesForMistakes() {
    // Each of these sinks also has a monitor, which is why "Monitor of Numbered Speakers"
    // (4242.monitor) can appear among the closest capture devices.
    return PrivateSoundServer::OtherNamedDevices() +
           "load-module module-null-sink sink_name=twin_a sink_properties=\"device.description='Twin Speakers'\"\n"
           "load-module module-null-sink sink_name=twin_b sink_properties=\"device.description='Twin Speakers'\"\n"
           "load-module module-null-sink sink_name=4242 sink_properties=\"device.description='Numbered Speakers'\"\n";
}

const char PREFIX[] = "audio-passthrough-devices: ";

// A device may be given by its shown name or by its node name, as "usbmic" is, but in full:
// "headphone" does not match "Headphones". Both arguments are checked before the command gives up,
// so swapping the two brings two messages. An unknown name brings three suggestions, and a shared
// one lists the devices that have it.
const MistakeCase MISTAKE_CASES[] = {
    {"UnknownCaptureName",
     {"--use", "USB Mic", "Headphones"},
     std::string(PREFIX) + "no capture device is named \"USB Mic\"; the closest:\n"
                           "  \"USB Microphone\" (usbmic)\n"
                           "  \"Monitor of Feed\" (feed.monitor)\n"
                           "  \"Monitor of Numbered Speakers\" (4242.monitor)\n"},
    {"UnknownRenderName",
     {"--use", "USB Microphone", "headphone"},
     std::string(PREFIX) + "no render device is named \"headphone\"; the closest:\n"
                           "  \"Headphones\" (headphones)\n"
                           "  \"Feed\" (feed)\n"
                           "  \"Twin Speakers\" (twin_a)\n"},
    {"RenderNameForTheCaptureDevice",
     {"--use", "Headphones", "Headphones"},
     std::string(PREFIX) + "\"Headphones\" is a render device; give the capture device first, then the render device\n"},
    {"CaptureNameForTheRenderDevice",
     {"--use", "USB Microphone", "usbmic"},
     std::string(PREFIX) + "\"usbmic\" is a capture device; give the capture device first, then the render device\n"},
    {"TheTwoSwapped",
     {"--use", "Headphones", "USB Microphone"},
     std::string(PREFIX) + "\"Headphones\" is a render device; give the capture device first, then the render device\n" +
         PREFIX + "\"USB Microphone\" is a capture device; give the capture device first, then the render device\n"},
    {"ASharedName",
     {"--use", "USB Microphone", "Twin Speakers"},
     std::string(PREFIX) + "2 render devices are named \"Twin Speakers\"; give one by its node name:\n"
                           "  \"Twin Speakers\" (twin_a)\n"
                           "  \"Twin Speakers\" (twin_b)\n"},
    {"ANumberForAServerName",
     {"--use", "USB Microphone", "Numbered Speakers"},
     std::string(PREFIX) + "the render device \"Numbered Speakers\" has a node name that cannot be passed to the "
                           "sound server safely: \"4242\"\n"},
    // What was typed keeps to its line, as names in the listing do.
    {"ControlsInATypedName",
     {"--use", "USB\x1b[2J\nMic", "Headphones"},
     std::string(PREFIX) + "no capture device is named \"USB" + FFFD + "[2J" + FFFD + "Mic\"; the closest:\n"
                           "  \"USB Microphone\" (usbmic)\n"
                           "  \"Monitor of Feed\" (feed.monitor)\n"
                           "  \"Monitor of Numbered Speakers\" (4242.monitor)\n"},
};

class DevicesNamingMistakesTest : public testing::TestWithParam<SoundServerKind> {};

// Each mistake leaves the server as it was, the devices named before among it.
TEST_P(DevicesNamingMistakesTest, EachIsRefusedWithNothingChanged) {
    std::unique_ptr<PrivateSoundServer> server = test_support::StartSoundServer(GetParam(), DevicesForMistakes());
    // Names are given first, so that a refused command which had already removed the earlier ones
    // would be noticed. The snapshot must come after this, or it would lack the two modules.
    ASSERT_EQ(RunDevicesCommand(*server, USE).status, 0);
    std::string before = Modules(*server);
    // One server serves all the cases: as each must leave the modules unchanged, the next starts
    // from the same state. The checks do not stop the loop, so one failure does not hide the
    // others.
    for (const MistakeCase& mistake : MISTAKE_CASES) {
        SCOPED_TRACE(mistake.label);
        CommandRun run = RunDevicesCommand(*server, mistake.arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, mistake.errors);
        EXPECT_EQ(Modules(*server), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, DevicesNamingMistakesTest, testing::ValuesIn(test_support::AllSoundServers()),
                         test_support::SoundServerName());

TEST(DevicesNamingWithoutServerTest, BothFormsSaySoAndFail) {
    // A server's socket named, nothing listening there, as after a crash.
    std::vector<std::string> environment = test_support::HeadlessProgramEnvironment();
    // There is no server object to pass here, so the test builds the environment itself and calls
    // the form that takes one.
    environment.push_back("PULSE_SERVER=unix:/nonexistent/pulse/native");
    // Both forms have to reach a server, so --use-none must fail here too rather than report that
    // there was nothing to remove.
    for (const std::vector<std::string>& arguments : {USE, USE_NONE}) {
        SCOPED_TRACE(arguments.front());
        CommandRun run = RunDevicesCommand(environment, arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, std::string(PREFIX) +
                                  "no sound server to reach (PulseAudio, or PipeWire's pipewire-pulse): "
                                  "Connection refused\n");
    }
}

}  // namespace
