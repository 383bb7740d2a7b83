// The built program at a terminal: the prompt, the wait for a key, and the terminal it leaves.
#include <gtest/gtest.h>

#include <string>

#include "expected_console_text.h"
#include "program_session.h"
#include "pty_process.h"

namespace {

using test_support::AnswerBoxesUntil;
using test_support::HeadlessProgramEnvironment;
using test_support::PtyOptions;
using test_support::PtyProcess;
using test_support::SameModes;

// The prompt as it reads on the terminal, for runs whose standard output goes there; a run with
// standard output kept apart is compared with kPromptLine itself.
const std::string kPromptOnTerminal = test_support::OnTerminal(test_support::kPromptLine);

PtyOptions ProgramOptions() {
    PtyOptions options;
    options.environment = HeadlessProgramEnvironment();
    return options;
}

// The line must close the output and begin at its start or right after a newline, so a prompt
// glued to the tail of other text does not count. The size check comes first because the unsigned
// subtraction would wrap for a shorter output.
bool EndsWithLine(const std::string& output, const std::string& line) {
    if (output.size() < line.size()) return false;
    size_t start = output.size() - line.size();
    return output.compare(start, line.size(), line) == 0 && (start == 0 || output[start - 1] == '\n');
}

// Both flags must be off: without ICANON a key arrives with no Enter, without ECHO it is not
// shown.
bool SingleKeysWithoutEcho(const struct termios& modes) { return !(modes.c_lflag & (ICANON | ECHO)); }

TEST(ProgramTerminalTest, WaitsAtThePromptForAKeyAndLeavesItForTheNextReader) {
    // Arguments are not for the program; they change nothing.
    PtyProcess program({AUDIO_PASSTHROUGH_PATH, "--help", "extra"}, ProgramOptions());
    ASSERT_TRUE(AnswerBoxesUntil(program, kPromptOnTerminal)) << program.TerminalOutput();
    EXPECT_TRUE(SingleKeysWithoutEcho(program.TerminalModes()));

    program.Type("q");
    EXPECT_TRUE(program.WaitForExit().Exited(0));
    EXPECT_TRUE(EndsWithLine(program.TerminalOutput(), kPromptOnTerminal)) << program.TerminalOutput();
    // The key that ended the wait is still unread, so the program noticed it without consuming it.
    EXPECT_EQ(program.TakePendingInput(), "q");
    EXPECT_TRUE(SameModes(program.TerminalModes(), program.InitialModes()));
}

TEST(ProgramTerminalTest, AKeyTypedBeforeThePromptEndsTheRunRightAfterIt) {
    // Without a controlling terminal the error boxes go to standard error and wait for nobody,
    // so the key typed before the start is the only one, and nothing else is typed.
    PtyOptions options = ProgramOptions();
    options.controllingTerminal = false;
    options.separateStdout = true;
    options.typeAhead = "k";
    PtyProcess program({AUDIO_PASSTHROUGH_PATH}, options);

    EXPECT_TRUE(program.WaitForExit().Exited(0)) << program.TerminalOutput();
    EXPECT_TRUE(EndsWithLine(program.StandardOutput(), test_support::kPromptLine)) << program.StandardOutput();
    EXPECT_EQ(program.TakePendingInput(), "k");
    EXPECT_TRUE(SameModes(program.TerminalModes(), program.InitialModes()));
}

struct EndingSignal {
    const char* name;
    int signalNumber;
    // Typed on the terminal instead of sent; empty: sent to the program's process id.
    std::string keys;
};

// GoogleTest finds this through the argument's namespace and prints the row by name when a test
// fails.
void PrintTo(const EndingSignal& row, std::ostream* out) { *out << row.name; }

class ProgramSignalTest : public testing::TestWithParam<EndingSignal> {};

TEST_P(ProgramSignalTest, RestoresTheTerminalModesAndEndsByTheSignal) {
    PtyProcess program({AUDIO_PASSTHROUGH_PATH}, ProgramOptions());
    ASSERT_TRUE(AnswerBoxesUntil(program, kPromptOnTerminal)) << program.TerminalOutput();
    ASSERT_TRUE(SingleKeysWithoutEcho(program.TerminalModes()));

    // A typed "\x03" reaches the program as SIGINT only if the terminal driver still turns Ctrl-C
    // into a signal, so this row also checks that single-key mode leaves that working.
    if (GetParam().keys.empty()) {
        program.Signal(GetParam().signalNumber);
    } else {
        program.Type(GetParam().keys);
    }
    // The wait status must show death by the signal itself; restoring the modes and then exiting
    // with a code would fail here.
    EXPECT_TRUE(program.WaitForExit().KilledBy(GetParam().signalNumber));
    EXPECT_TRUE(SameModes(program.TerminalModes(), program.InitialModes()));
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramSignalTest,
                         testing::Values(EndingSignal{"Terminate", SIGTERM, ""}, EndingSignal{"HangUp", SIGHUP, ""},
                                         EndingSignal{"InterruptTyped", SIGINT, "\x03"}),
                         [](const testing::TestParamInfo<EndingSignal>& info) { return std::string(info.param.name); });

TEST(ProgramTerminalTest, ASignalIgnoredAtTheStartStaysIgnored) {
    // An ignored signal stays ignored across exec, and exec keeps the process id, so the later
    // SIGTERM reaches the program and not a shell. The path after the script becomes $0.
    PtyProcess program({"/bin/sh", "-c", "trap '' TERM; exec \"$0\"", AUDIO_PASSTHROUGH_PATH}, ProgramOptions());
    ASSERT_TRUE(AnswerBoxesUntil(program, kPromptOnTerminal)) << program.TerminalOutput();

    // Sent before the key: if the program took SIGTERM back from being ignored, the run would end
    // by the signal and not with status 0.
    program.Signal(SIGTERM);
    program.Type("q");
    EXPECT_TRUE(program.WaitForExit().Exited(0));
    EXPECT_TRUE(SameModes(program.TerminalModes(), program.InitialModes()));
}

}  // namespace
