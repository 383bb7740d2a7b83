// The platform's own message box, where no window can be opened: on the terminal, or on
// standard error when there is no terminal.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "program_session.h"
#include "pty_process.h"
#include "subprocess.h"
#include "terminal_controls.h"

namespace {

using test_support::HeadlessProgramEnvironment;
using test_support::kTerminalBoxFooter;
using test_support::PtyOptions;
using test_support::PtyProcess;

// The literal is split before the "e" because a hex escape takes in every hex digit that follows:
// "\x9Fe" would be read as one escape. The text must stay equal to the probe's default text, which
// is written there in UTF-16.
const std::string kFixedTextUtf8 = "Gr\xC3\xBC\xC3\x9F" "e: the device \xE2\x99\xAA is busy";

// The headless environment keeps the probe from opening a window. Its standard output is kept
// apart from the terminal, so the "returned" line can be checked without the box around it.
PtyOptions ProbeOptions() {
    PtyOptions options;
    options.environment = HeadlessProgramEnvironment();
    options.separateStdout = true;
    return options;
}

// Counts the bytes that do not have the form 10xxxxxx, which is one per code point: the two bytes
// C3 BC count once. This equals columns only for characters one column wide, as those in these
// tests are.
size_t ColumnsOf(const std::string& utf8) {
    size_t columns = 0;
    for (char byte : utf8) columns += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    return columns;
}

// The widths of the frame's lines as the terminal shows them.
std::set<size_t> FrameWidths(const std::string& output) {
    // A set folds equal widths together, so an even frame gives exactly one entry. No frame at all
    // gives none, which fails the tests for size 1 as well.
    std::set<size_t> widths;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        // The terminal turns each line end into CR LF, and getline removes only the LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && (line[0] == '+' || line[0] == '|')) widths.insert(ColumnsOf(line));
    }
    return widths;
}

TEST(MessageBoxFormsTest, OnATerminalAFramedBoxWaitsForEnter) {
    PtyProcess probe({MESSAGE_BOX_PROBE_PATH}, ProbeOptions());
    ASSERT_TRUE(probe.WaitFor(kTerminalBoxFooter)) << probe.TerminalOutput();
    const std::string box = probe.TerminalOutput();
    EXPECT_NE(box.find("+-- Error! -"), std::string::npos) << box;
    EXPECT_NE(box.find("| " + kFixedTextUtf8 + " "), std::string::npos) << box;
    EXPECT_NE(box.find("[ OK ]"), std::string::npos) << box;
    EXPECT_EQ(FrameWidths(box).size(), 1u) << "every line of the frame as wide as the others:\n" << box;

    probe.Type("x");
    // That nothing happens can only be seen over a stretch of time, so the probe gets 200 ms to
    // react. It prints only after MessageBoxW has returned, so an empty standard output means the
    // box is still up.
    probe.Pump(std::chrono::milliseconds(200));
    EXPECT_EQ(probe.StandardOutput(), "") << "only Enter dismisses the box";
    // A terminal sends a carriage return for the Enter key.
    probe.Type("\r");
    EXPECT_TRUE(probe.WaitForExit().Exited(0));
    // 1 is IDOK, the answer of the OK button.
    EXPECT_EQ(probe.StandardOutput(), "returned 1\n") << "the box stays off standard output";
}

// An escape sequence, a bell and a C1 CSI (U+009B, C2 9B in UTF-8).
const char HOSTILE_TEXT[] = "\x1b[2Jcleared\x07 \xC2\x9B" "2J";
// One question mark stands for each control character, not for each byte: ESC and BEL become one
// each, and so does the two-byte C2 9B. The printable rest of the sequences stays.
const char HOSTILE_TEXT_SHOWN[] = "?[2Jcleared? ?2J";

TEST(MessageBoxFormsTest, ControlCharactersInTheTextCannotReachTheTerminal) {
    PtyProcess probe({MESSAGE_BOX_PROBE_PATH, HOSTILE_TEXT}, ProbeOptions());
    ASSERT_TRUE(probe.WaitFor(kTerminalBoxFooter)) << probe.TerminalOutput();
    probe.Type("\r");
    EXPECT_TRUE(probe.WaitForExit().Exited(0));
    EXPECT_NE(probe.TerminalOutput().find(HOSTILE_TEXT_SHOWN), std::string::npos) << probe.TerminalOutput();
    EXPECT_TRUE(test_support::OnlyLineEndsAmongControls(probe.TerminalOutput())) << probe.TerminalOutput();
    EXPECT_EQ(FrameWidths(probe.TerminalOutput()).size(), 1u) << probe.TerminalOutput();
}

TEST(MessageBoxFormsTest, OnStandardErrorATerminalGetsStandInsAndAPipeTheText) {
    PtyOptions options = ProbeOptions();
    // Standard error is still the pseudo-terminal here, but the probe has no controlling terminal
    // on which to draw a box.
    options.controllingTerminal = false;
    PtyProcess probe({MESSAGE_BOX_PROBE_PATH, HOSTILE_TEXT}, options);
    EXPECT_TRUE(probe.WaitForExit().Exited(0));
    EXPECT_NE(probe.TerminalOutput().find(std::string("Error!: ") + HOSTILE_TEXT_SHOWN + "\r\n"), std::string::npos)
        << probe.TerminalOutput();
    EXPECT_TRUE(test_support::OnlyLineEndsAmongControls(probe.TerminalOutput())) << probe.TerminalOutput();

    // A new session has no terminal to draw on, so the box is the line on standard error.
    std::string output;
    std::vector<std::string> environment = HeadlessProgramEnvironment();
    // The probe and the text go in as $0 and $1, so the shell never parses the text. 2>&1 sends
    // both streams into the one pipe that Run reads.
    EXPECT_EQ(test_support::Run({"setsid", "-w", "sh", "-c", "exec \"$0\" \"$1\" 2>&1", MESSAGE_BOX_PROBE_PATH, HOSTILE_TEXT},
                                environment, &output),
              0);
    // Into a pipe the text goes byte for byte, control characters included, and the line ends in a
    // bare LF because no terminal translates it.
    EXPECT_EQ(output, std::string("Error!: ") + HOSTILE_TEXT + "\nreturned 1\n");
}

TEST(MessageBoxFormsTest, WithoutATerminalCaptionAndTextGoToStandardErrorAtOnce) {
    PtyOptions options = ProbeOptions();
    options.controllingTerminal = false;
    PtyProcess probe({MESSAGE_BOX_PROBE_PATH}, options);
    // Nothing is typed: the box must not wait.
    EXPECT_TRUE(probe.WaitForExit().Exited(0));
    EXPECT_NE(probe.TerminalOutput().find("Error!: " + kFixedTextUtf8 + "\r\n"), std::string::npos)
        << probe.TerminalOutput();
    EXPECT_EQ(probe.StandardOutput(), "returned 1\n");
}

}  // namespace
