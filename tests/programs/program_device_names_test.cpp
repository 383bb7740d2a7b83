// The built program with devices whose names are long, odd or hostile, as a faulty provider
// may give them: exact standard output up to the prompt on a pipe, valid UTF-8 wherever the
// wide channel writes a name, and no control that a terminal would act on when it is one. The
// names reach the program cut to 31 UTF-16 units, never in the middle of a surrogate pair,
// and with text that is not UTF-8 turned into U+FFFD. The names a sound server can carry are
// also given to a microphone of a private PulseAudio and PipeWire.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "expect_routes_then_prompt.h"
#include "expected_console_text.h"
#include "private_sound_server.h"
#include "program_session.h"
#include "pty_process.h"
#include "scripted_devices.h"
#include "terminal_boxes.h"
#include "terminal_controls.h"

namespace {

using test_support::DeviceLine;
using test_support::ExpectRoutesThenPrompt;
using test_support::MatchTrace;
using test_support::RouteLines;

const char* const CAPTURE_NAME = test_support::kCaptureRouteName;
const char* const RENDER_NAME = test_support::kRenderRouteName;
const std::string CAPTURE_DEVICE = "Front Mic (IDT High Definition Audio CODEC)";
const std::string RENDER_DEVICE = "Speakers/HP (IDT High Definition Audio CODEC)";
const std::string NO_VALUE = "The device has no value for the requested property.";

const std::string CAPTURE_FOUND = RouteLines(CAPTURE_NAME);
const std::string RENDER_FOUND = RouteLines(RENDER_NAME);

bool IsValidUtf8(const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[at]);
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || at + length > text.size()) return false;
        for (size_t next = 1; next < length; ++next) {
            if ((static_cast<unsigned char>(text[at + next]) & 0xC0) != 0x80) return false;
        }
        at += length;
    }
    return true;
}

struct ProgramRun {
    std::string output;
    std::vector<std::string> routeBoxes;
    // A sound server's device can have the name: valid UTF-8, not empty, on one line.
    bool onServers = true;
};

// The failures that finding, binding or adding a device can bring, in order.
std::vector<std::string> RouteBoxesOf(const std::string& terminalOutput) {
    static const std::set<std::string> texts = {
        "Unknown Error: 0x 1", "The requested object was not found.", NO_VALUE,
        "The device cannot be opened: it is not connected or not available.", "An argument is not valid."};
    std::vector<std::string> boxes;
    for (const std::string& box : test_support::TerminalBoxesOf(terminalOutput)) {
        if (texts.count(box)) boxes.push_back(box);
    }
    return boxes;
}

enum class Output { Pipe, Terminal };

// Runs the program to its end with these capture devices and the standard speakers; a key
// is already waiting, and error boxes wait for nobody. Standard output is a pipe of its own,
// or the terminal, where the output is all that the terminal got.
ProgramRun RunWithCaptureDevices(const std::string& captureLines, Output stdoutTo = Output::Pipe) {
    test_support::ScriptedDevices devices(captureLines + DeviceLine("Audio/Sink", RENDER_DEVICE, "record"));
    test_support::PtyOptions options;
    options.environment = test_support::HeadlessProgramEnvironment();
    for (const std::string& entry : devices.Environment()) options.environment.push_back(entry);
    options.controllingTerminal = false;
    options.separateStdout = stdoutTo == Output::Pipe;
    options.typeAhead = "k";
    test_support::PtyProcess program({AUDIO_PASSTHROUGH_PATH}, options);
    EXPECT_TRUE(program.WaitForExit().Exited(0)) << program.TerminalOutput();
    const std::string& output = stdoutTo == Output::Pipe ? program.StandardOutput() : program.TerminalOutput();
    return {output, RouteBoxesOf(program.TerminalOutput())};
}

// The output is routeLines, then connection lines only, then the prompt; every line that the
// wide channel wrote (a name found, a filter added) is valid UTF-8.
void ExpectRoutesThenPromptInUtf8(const std::string& output, const std::string& routeLines) {
    ASSERT_NO_FATAL_FAILURE(ExpectRoutesThenPrompt(output, routeLines));
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        bool wide = line.rfind("Addition of ", 0) == 0 ||
                    (line.size() >= 6 && line.compare(line.size() - 6, 6, " found") == 0);
        if (wide) {
            EXPECT_TRUE(IsValidUtf8(line)) << line;
        }
    }
}

struct NameCase {
    const char* label;
    // The display name as the provider gives it, in bytes; empty gives the device none.
    std::string name;
    // What the capture route writes with this device listed before the real microphone.
    std::string captureLines;
    std::vector<std::string> routeBoxes;
    // A sound server's device can have the name: valid UTF-8, not empty, on one line.
    bool onServers = true;
};

void PrintTo(const NameCase& nameCase, std::ostream* out) { *out << nameCase.label; }

class DeviceNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(DeviceNameTest, WritesExactlyWhatTheCutNameCalledFor) {
    const NameCase& nameCase = GetParam();
    ProgramRun run = RunWithCaptureDevices(DeviceLine("Audio/Source", nameCase.name, "tone") +
                                           DeviceLine("Audio/Source", CAPTURE_DEVICE, "tone"));
    ExpectRoutesThenPromptInUtf8(run.output, nameCase.captureLines + RENDER_FOUND);
    EXPECT_EQ(run.routeBoxes, nameCase.routeBoxes);
}

// U+21872 is the pair D846 DC72, whose low bytes are "Fr": its trace looks like the wanted
// name's, but the name is another. U+1F3A4 is D83C DFA4. U+18000 is D820 DC00: cut in half, it
// would leave a 31st unit whose low byte is the space that ends the wanted name.
const NameCase NAME_CASES[] = {
    {"NoName", "", CAPTURE_FOUND, {NO_VALUE}, false},
    {"OneUnit", "M", CAPTURE_FOUND, {}},
    {"FourThousandNinetySixUnits", std::string(4096, 'A'), MatchTrace(std::string(31, 'A'), CAPTURE_NAME) + CAPTURE_FOUND,
     {}},
    {"Exactly31Units", "Rear Mic (IDT High Definition A",
     MatchTrace("Rear Mic (IDT High Definition A", CAPTURE_NAME) + CAPTURE_FOUND, {}},
    {"Exactly32UnitsCutTo31", "Front Mic (IDT High DefinitionXy",
     MatchTrace("Front Mic (IDT High DefinitionX", CAPTURE_NAME) + CAPTURE_FOUND, {}},
    {"NonBmpCharacterWhoseLowBytesSpellTheName", "\U00021872ont Mic (IDT High Definition ",
     MatchTrace(CAPTURE_NAME, CAPTURE_NAME) + CAPTURE_FOUND, {}},
    {"NonBmpCharacterEndingThe31Units", "Front Mic (IDT High Definitio\U0001F3A4",
     MatchTrace("Front Mic (IDT High Definitio\x3C\xA4", CAPTURE_NAME) + CAPTURE_FOUND, {}},
    {"SurrogatePairThatTheCutWouldSplit", "Front Mic (IDT High Definition\U00018000", CAPTURE_FOUND, {}},
    {"LineBreaksAndTabs", "Front Mic\n(IDT High\tDefinition\r",
     MatchTrace("Front Mic\n(IDT High\tDefinition\r", CAPTURE_NAME) + CAPTURE_FOUND, {}, false},
    {"TerminalEscapeSequence", "\x1b[31mRed Mic (IDT High Definitio",
     MatchTrace("\x1b[31mRed Mic (IDT High Definiti", CAPTURE_NAME) + CAPTURE_FOUND, {}},
    {"UnitWhoseLowByteIsZero", "Front Mic (IDT \u0100igh Definition ", MatchTrace("Front Mic (IDT ", CAPTURE_NAME) + CAPTURE_FOUND,
     {}},
    {"NotUtf8WithinTheCut", "\xFFront Mic (IDT High Definition ",
     MatchTrace("\xFDront Mic (IDT High Definition ", CAPTURE_NAME) + CAPTURE_FOUND, {}, false},
    {"TruncatedSequenceWithinTheCut", "Front Mic (IDT High Definition\xE2\x82",
     MatchTrace("Front Mic (IDT High Definition\xFD", CAPTURE_NAME) + CAPTURE_FOUND, {}, false},
    {"NotUtf8BeyondTheCut", "Front Mic (IDT High Definition \xFF\xFE",
     RouteLines(CAPTURE_NAME), {}, false},
};

INSTANTIATE_TEST_SUITE_P(Names, DeviceNameTest, testing::ValuesIn(NAME_CASES),
                         [](const testing::TestParamInfo<NameCase>& info) { return info.param.label; });

struct HostileName {
    const char* label;
    // 31 units in UTF-8, so that the name is traced.
    std::string name;
    // The low bytes of its units, as the trace writes them to a pipe.
    std::string trace;
    // The same as a terminal gets them.
    std::string traceOnTerminal;
};

void PrintTo(const HostileName& hostile, std::ostream* out) { *out << hostile.label; }

// Text as a terminal shows it: each line feed ends in "\r\n".
std::string LinesOnTerminal(const std::string& text) {
    std::string shown;
    for (char byte : text) shown += byte == '\n' ? "\r\n" : std::string(1, byte);
    return shown;
}

class HostileNameTest : public testing::TestWithParam<HostileName> {};

TEST_P(HostileNameTest, OnAPipeTheTraceHasTheLowBytesAsBefore) {
    const HostileName& hostile = GetParam();
    ProgramRun run = RunWithCaptureDevices(DeviceLine("Audio/Source", hostile.name, "tone") +
                                           DeviceLine("Audio/Source", CAPTURE_DEVICE, "tone"));
    ExpectRoutesThenPromptInUtf8(run.output, MatchTrace(hostile.trace, CAPTURE_NAME) + CAPTURE_FOUND + RENDER_FOUND);
    EXPECT_TRUE(run.routeBoxes.empty());
}

TEST_P(HostileNameTest, OnATerminalNoControlButTheLineEndsArrivesAndTheTraceShowsStandIns) {
    const HostileName& hostile = GetParam();
    ProgramRun run = RunWithCaptureDevices(DeviceLine("Audio/Source", hostile.name, "tone") +
                                               DeviceLine("Audio/Source", CAPTURE_DEVICE, "tone"),
                                           Output::Terminal);
    EXPECT_TRUE(test_support::OnlyLineEndsAmongControls(run.output)) << run.output;
    const std::string traced = LinesOnTerminal(MatchTrace(hostile.traceOnTerminal, CAPTURE_NAME) + CAPTURE_FOUND);
    EXPECT_NE(run.output.find(traced), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(LinesOnTerminal(test_support::kPromptLine)), std::string::npos) << run.output;
}

// On the narrow channel each byte is a unit's low byte: 0x9B is the C1 CSI to a terminal in
// 8-bit mode, and the units U+00C2 U+009B or U+00E2 U+0080 U+00AE write the UTF-8 of U+009B or
// of U+202E, which a terminal in UTF-8 reads as such; so the bytes 0x80 to 0x9F become '?'.
// A bidirectional control's own low byte (U+202E gives '.') is plain text.
const HostileName HOSTILE_NAMES[] = {
    {"WindowTitle", "Front Mic \x1b]0;PWNED\x07 (IDT High ", "Front Mic \x1b]0;PWNED\x07 (IDT High ",
     "Front Mic ?]0;PWNED? (IDT High "},
    {"CsiSequences", "\x1b[2J\x1b[H\x1b[31mFront Mic (IDT High", "\x1b[2J\x1b[H\x1b[31mFront Mic (IDT High",
     "?[2J?[H?[31mFront Mic (IDT High"},
    {"BellBackspaceCarriageReturn", "Front Mic\x07\x08(IDT High Definitio\r", "Front Mic\x07\x08(IDT High Definitio\r",
     "Front Mic?" "?(IDT High Definitio?"},
    {"C1Csi", "Front Mic \u009B" "2J(IDT High Definiti", "Front Mic \x9B" "2J(IDT High Definiti",
     "Front Mic ?2J(IDT High Definiti"},
    {"LowBytesSpellingC1CsiInUtf8", "Front Mic \u00C2\u009B" "2J(IDT High Definit", "Front Mic \xC2\x9B" "2J(IDT High Definit",
     "Front Mic \xC2?2J(IDT High Definit"},
    {"RightToLeftOverride", "Front Mic \u202E(IDT High Definition", "Front Mic .(IDT High Definition",
     "Front Mic .(IDT High Definition"},
    {"LeftToRightIsolate", "Front Mic \u2066(IDT\u2069 High Definitio", "Front Mic f(IDTi High Definitio",
     "Front Mic f(IDTi High Definitio"},
    {"LowBytesSpellingRightToLeftOverrideInUtf8", "Front Mic \u00E2\u0080\u00AE(IDT High Definiti",
     "Front Mic \xE2\x80\xAE(IDT High Definiti", "Front Mic \xE2?\xAE(IDT High Definiti"},
};

INSTANTIATE_TEST_SUITE_P(Names, HostileNameTest, testing::ValuesIn(HOSTILE_NAMES),
                         [](const testing::TestParamInfo<HostileName>& info) { return info.param.label; });

// A microphone of a sound server with the name, made before the program's own microphone.
class ServerDeviceNameTest : public testing::TestWithParam<std::tuple<test_support::SoundServerKind, NameCase>> {};

TEST_P(ServerDeviceNameTest, WritesExactlyWhatTheCutNameCalledFor) {
    const NameCase& nameCase = std::get<1>(GetParam());
    // Loaded one by one through pactl, where a start-up script's lines are bounded in length.
    std::unique_ptr<test_support::PrivateSoundServer> server = test_support::StartSoundServer(
        std::get<0>(GetParam()), "load-module module-null-sink sink_name=feed sink_properties=device.description=Feed\n");
    std::string index;
    ASSERT_EQ(server->Pactl({"load-module", "module-remap-source",
                             "source_name=named master=feed.monitor source_properties=\"device.description='" +
                                 nameCase.name + "'\""},
                            &index),
              0);
    ASSERT_EQ(server->Pactl({"load-module", "module-remap-source",
                             "source_name=frontmic master=feed.monitor "
                             "source_properties=\"device.description='" + CAPTURE_DEVICE + "'\""},
                            &index),
              0);
    ASSERT_EQ(server->Pactl({"load-module", "module-null-sink",
                             "sink_name=speakers sink_properties=\"device.description='" + RENDER_DEVICE + "'\""},
                            &index),
              0);
    std::string described;
    server->Pactl({"list", "sources"}, &described);
    ASSERT_NE(described.find("Description: " + nameCase.name + "\n"), std::string::npos) << described;

    test_support::ScriptedDevices noScriptedDevices;
    test_support::PtyOptions options;
    options.environment = test_support::SoundServerProgramEnvironment(noScriptedDevices, *server);
    options.controllingTerminal = false;
    options.separateStdout = true;
    options.typeAhead = "k";
    test_support::PtyProcess program({AUDIO_PASSTHROUGH_PATH}, options);
    EXPECT_TRUE(program.WaitForExit().Exited(0)) << program.TerminalOutput();
    ExpectRoutesThenPromptInUtf8(program.StandardOutput(), nameCase.captureLines + RENDER_FOUND);
    EXPECT_EQ(RouteBoxesOf(program.TerminalOutput()), nameCase.routeBoxes);
}

std::vector<NameCase> ServerNameCases() {
    std::vector<NameCase> cases;
    for (const NameCase& nameCase : NAME_CASES) {
        if (nameCase.onServers) cases.push_back(nameCase);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Names, ServerDeviceNameTest,
                         testing::Combine(testing::ValuesIn(test_support::AllSoundServers()),
                                          testing::ValuesIn(ServerNameCases())),
                         [](const testing::TestParamInfo<ServerDeviceNameTest::ParamType>& info) {
                             return std::string(test_support::NameOf(std::get<0>(info.param))) + "_" +
                                    std::get<1>(info.param).label;
                         });

TEST(DeviceNameTest, FiveHundredMicrophonesAreEachTracedAndTheLastIsFound) {
    std::string devices;
    std::string traces;
    for (int index = 1; index < 500; ++index) {
        char name[32];
        std::snprintf(name, sizeof name, "Front Mic (IDT High Defin %05d", index);
        devices += DeviceLine("Audio/Source", name, "tone");
        traces += MatchTrace(name, CAPTURE_NAME);
    }
    ProgramRun run = RunWithCaptureDevices(devices + DeviceLine("Audio/Source", CAPTURE_DEVICE, "tone"));
    ExpectRoutesThenPromptInUtf8(run.output, traces + CAPTURE_FOUND + RENDER_FOUND);
    EXPECT_TRUE(run.routeBoxes.empty());
}

}  // namespace
