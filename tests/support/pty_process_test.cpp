/*
 * Runs small shell scripts under PtyProcess to check its streams, environment, signals,
 * type-ahead, terminal modes and failure to start. Scripts that must reach a certain point first
 * print a marker, and the test waits for it before it types, signals or looks at the modes.
 */
#include "pty_process.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace test_support {
namespace {

TEST(PtyProcessTest, RunsOnATerminalThatTakesTypedLines) {
    PtyProcess shell({"/bin/sh", "-c", "test -t 0 && test -t 1 && test -t 2 && echo on-terminal; read line; "
                                       "echo \"got $line\"; exit 3"});
    ASSERT_TRUE(shell.WaitFor("on-terminal\r\n"));
    shell.Type("hello\r");
    // The terminal echoes the typed word too, so the test looks for "got hello", which only the
    // script prints.
    EXPECT_TRUE(shell.WaitFor("got hello\r\n"));
    EXPECT_TRUE(shell.WaitForExit().Exited(3));
}

TEST(PtyProcessTest, SeparateStdoutKeepsTerminalTextApart) {
    PtyOptions options;
    options.separateStdout = true;
    PtyProcess shell({"/bin/sh", "-c", "echo to-stdout; echo to-terminal >&2"}, options);
    EXPECT_TRUE(shell.WaitForExit().Exited(0));
    // A pipe leaves "\n" as it is, where the terminal would give "\r\n".
    EXPECT_EQ(shell.StandardOutput(), "to-stdout\n");
    EXPECT_NE(shell.TerminalOutput().find("to-terminal"), std::string::npos);
    EXPECT_EQ(shell.TerminalOutput().find("to-stdout"), std::string::npos);
}

TEST(PtyProcessTest, ControllingTerminalCanBeLeftOut) {
    // The redirection is tried in a subshell, so that its failure cannot end the script before the
    // else branch.
    const std::string probe = "if (exec 3</dev/tty) 2>/dev/null; then echo has-tty; else echo no-tty; fi";
    PtyProcess withTerminal({"/bin/sh", "-c", probe});
    PtyOptions options;
    options.controllingTerminal = false;
    PtyProcess withoutTerminal({"/bin/sh", "-c", probe}, options);
    EXPECT_TRUE(withTerminal.WaitFor("has-tty"));
    EXPECT_TRUE(withoutTerminal.WaitFor("no-tty"));
}

TEST(PtyProcessTest, EnvironmentChangesSetAndRemove) {
    PtyOptions options;
    // The repeated name shows that the last entry wins, and HOME without "=" is removed:
    // ${HOME-unset} gives "unset" only for a missing variable, not for an empty one.
    options.environment = {"PTY_PROCESS_TEST=set", "HOME", "PTY_PROCESS_TEST=last"};
    PtyProcess shell({"/bin/sh", "-c", "echo \"[$PTY_PROCESS_TEST][${HOME-unset}]\""}, options);
    EXPECT_TRUE(shell.WaitFor("[last][unset]"));
}

TEST(PtyProcessTest, ReportsTheSignalThatEndedTheProgram) {
    // exec puts sleep in the shell's place under the same process id, so the signal reaches it
    // directly.
    PtyProcess sleeper({"/bin/sh", "-c", "echo ready; exec sleep 60"});
    ASSERT_TRUE(sleeper.WaitFor("ready"));
    sleeper.Signal(SIGTERM);
    EXPECT_TRUE(sleeper.WaitForExit().KilledBy(SIGTERM));
}

TEST(PtyProcessTest, TypeAheadIsReadByTheProgramAndLeftoversByTheTest) {
    PtyOptions options;
    options.typeAhead = "first\rsecond\r";
    PtyProcess shell({"/bin/sh", "-c", "read line; echo \"got $line\""}, options);
    EXPECT_TRUE(shell.WaitForExit().Exited(0));
    EXPECT_NE(shell.TerminalOutput().find("got first"), std::string::npos);
    // The terminal hands over one line at a time, so the script's read leaves the second line
    // behind. Its "\r" has become "\n" on the way in.
    EXPECT_EQ(shell.TakePendingInput(), "second\n");
}

TEST(PtyProcessTest, KeepsTheTerminalModesForInspection) {
    // The sleep keeps the program alive while its modes are examined; the destructor kills it.
    PtyProcess shell({"/bin/sh", "-c", "stty -echo; echo changed; exec sleep 60"});
    ASSERT_TRUE(shell.WaitFor("changed"));
    EXPECT_TRUE(shell.InitialModes().c_lflag & ECHO);
    EXPECT_FALSE(shell.TerminalModes().c_lflag & ECHO);
    EXPECT_FALSE(SameModes(shell.TerminalModes(), shell.InitialModes()));
}

TEST(PtyProcessTest, AProgramThatCannotStartThrows) {
    // The child's exec fails, and its error comes back through the report pipe as an exception.
    EXPECT_THROW(PtyProcess({"/nonexistent/program"}), std::runtime_error);
}

}  // namespace
}  // namespace test_support
