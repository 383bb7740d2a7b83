// A program run under a new pseudo-terminal, for tests that need to see what a user at a
// terminal would see, type keys at it, and find the terminal in the state it leaves.
//
//   test_support::PtyProcess program({"/path/to/program", "arg"}, options);
//   ASSERT_TRUE(program.WaitFor("Prompt"));
//   program.Type("q");
//   test_support::ExitResult result = program.WaitForExit();
//   EXPECT_TRUE(result.Exited(0));
//
// The terminal is the program's standard input, output and error and, unless the options
// say otherwise, its controlling terminal (it is the leader of a new session). The test keeps
// the terminal's other end and a descriptor of the terminal itself open, so the terminal
// outlives the program: its modes and any unread input can be examined after the exit.
//
// Output is read only while a call waits (WaitFor, WaitForStdout, WaitForExit, Pump), so a
// program that writes a lot blocks until the test waits for something. Every wait is bounded.
// Nothing is shared between instances; any number may run at once, in any number of processes.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace test_support {

// Long enough for a slow, loaded machine; it only bounds a hang.
constexpr std::chrono::milliseconds kGenerousWait{30000};

struct PtyOptions {
    // Changes to the test's own environment: "NAME=value" sets a variable, "NAME" removes it.
    std::vector<std::string> environment;
    // Standard output goes to a pipe of its own instead of the terminal (see StandardOutput).
    bool separateStdout = false;
    // False: the terminal is only the program's standard streams, and the program has no
    // controlling terminal at all (opening /dev/tty fails).
    bool controllingTerminal = true;
    // Keys already in the terminal's input when the program starts.
    std::string typeAhead;
};

// How a program ended. Neither flag is set when the wait timed out.
struct ExitResult {
    bool exited = false;
    int code = 0;
    bool signaled = false;
    int signal = 0;

    bool Exited(int expectedCode) const { return exited && code == expectedCode; }
    bool KilledBy(int expectedSignal) const { return signaled && signal == expectedSignal; }
};

// Opens a new pseudo-terminal pair, both ends closed on exec; throws on failure, leaving open
// whatever end was opened in its slot.
void OpenPseudoTerminal(int* master, int* terminal);

class PtyProcess {
public:
    // Starts argv[0] (a path; PATH is not searched) with argv. Throws std::runtime_error when
    // the terminal cannot be made or the program cannot be started.
    explicit PtyProcess(const std::vector<std::string>& argv, const PtyOptions& options = {});
    // A program still running is killed (SIGKILL, by its process id) and reaped.
    ~PtyProcess();

    PtyProcess(const PtyProcess&) = delete;
    PtyProcess& operator=(const PtyProcess&) = delete;

    pid_t Pid() const { return pid_; }

    // Reads output until done() holds, asking it again after each read. False on time-out.
    bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = kGenerousWait);
    // Waits until the terminal output so far contains text. False on time-out.
    bool WaitFor(const std::string& text, std::chrono::milliseconds timeout = kGenerousWait);
    // The same for the separate standard output (only with separateStdout).
    bool WaitForStdout(const std::string& text, std::chrono::milliseconds timeout = kGenerousWait);

    // Everything read so far. The terminal turns "\n" into "\r\n" on its way out.
    const std::string& TerminalOutput() const { return terminalOutput_; }
    const std::string& StandardOutput() const { return standardOutput_; }

    // Reads whatever output arrives within the given time.
    void Pump(std::chrono::milliseconds duration);

    // Keys as typed on the terminal ("\r" is Enter, "\x03" is Ctrl-C).
    void Type(const std::string& keys);
    void Signal(int signalNumber);

    // Waits for the program to end, reading its output meanwhile, and reaps it. Once it has
    // ended, later calls return the same result at once.
    ExitResult WaitForExit(std::chrono::milliseconds timeout = kGenerousWait);

    // The terminal's modes now, and as they were before the program started.
    struct termios TerminalModes() const;
    const struct termios& InitialModes() const { return initialModes_; }

    // Takes the terminal's unread input, as the next program to read the terminal would get it.
    // Use it after the program has ended; before that it would take keys from the program.
    std::string TakePendingInput();

private:
    void Start(const std::vector<std::string>& argv, const PtyOptions& options);
    void CloseAll();
    bool ReadAvailable(int timeoutMs);
    bool Reap(int options);

    int master_ = -1;
    int terminal_ = -1;
    int stdoutReader_ = -1;
    pid_t pid_ = -1;
    bool reaped_ = false;
    ExitResult result_;
    struct termios initialModes_ = {};
    std::string terminalOutput_;
    std::string standardOutput_;
};

// True when two sets of terminal modes are the same in every flag and control character.
bool SameModes(const struct termios& a, const struct termios& b);

}  // namespace test_support
