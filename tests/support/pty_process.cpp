/*
 * Starts a program on a new pseudo-terminal, collects its output and reaps it. The test keeps the
 * master end, through which it types keys and reads the terminal, and a descriptor of the terminal
 * itself for its modes and unread input. The child reports a failed start through a pipe that
 * closes on exec, so the constructor returns only once the program runs or throws. Waits go
 * through ReadAvailable, which appends to the two output strings, and through Reap, which records
 * the ending once.
 */
#include "pty_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "child_environment.h"
#include "pending_bytes.h"
#include "system_failure.h"

namespace test_support {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll would take a negative time-out as no limit. Less than a whole
// millisecond left counts as 0.
int RemainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// A write may take only part of the bytes, so the rest is offered again; an interrupted write is
// simply repeated.
void WriteAll(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        ssize_t written = ::write(fd, bytes, count);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) FailWithErrno("write to the terminal");
        bytes += written;
        count -= static_cast<size_t>(written);
    }
}

// Everything in the child runs between fork and exec, so only async-signal-safe calls.
bool ArrangeChild(int terminal, int stdoutWriter, bool controllingTerminal) {
    // The test's own signal state must not leak into the program.
    sigset_t none;
    // A signal mask and ignored signals survive both fork and exec, so they are reset here.
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction defaults = {};
    defaults.sa_handler = SIG_DFL;
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) sigaction(signalNumber, &defaults, nullptr);

    // The order matters: only the leader of a session can take a controlling terminal, so setsid
    // comes first. The copies dup2 makes stay open across exec, while the descriptors they came
    // from close.
    return setsid() >= 0 && (!controllingTerminal || ioctl(terminal, TIOCSCTTY, 0) == 0) &&
           dup2(terminal, STDIN_FILENO) >= 0 && dup2(stdoutWriter >= 0 ? stdoutWriter : terminal, STDOUT_FILENO) >= 0 &&
           dup2(terminal, STDERR_FILENO) >= 0;
}

[[noreturn]] void BecomeProgram(int terminal, int stdoutWriter, bool controllingTerminal, char** argv, char** envp,
                                int errorReport) {
    if (ArrangeChild(terminal, stdoutWriter, controllingTerminal)) execve(argv[0], argv, envp);
    // Saved at once, before another call can change it. execve returns only on failure, so
    // reaching this point means the start failed.
    int error = errno;
    ssize_t ignored = ::write(errorReport, &error, sizeof error);
    (void)ignored;
    _exit(127);
}

}  // namespace

void OpenPseudoTerminal(int* master, int* terminal) {
    *master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (*master < 0) FailWithErrno("posix_openpt");
    if (grantpt(*master) != 0 || unlockpt(*master) != 0) FailWithErrno("grantpt/unlockpt");
    char name[128];
    if (ptsname_r(*master, name, sizeof name) != 0) FailWithErrno("ptsname_r");
    *terminal = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (*terminal < 0) FailWithErrno(std::string("open ") + name);
}

PtyProcess::PtyProcess(const std::vector<std::string>& argv, const PtyOptions& options) {
    try {
        Start(argv, options);
    } catch (...) {
        // The destructor does not run for an object whose constructor threw, so the descriptors
        // and any child are released here.
        CloseAll();
        throw;
    }
}

void PtyProcess::Start(const std::vector<std::string>& argv, const PtyOptions& options) {
    if (argv.empty()) throw std::runtime_error("PtyProcess needs a program to run");
    OpenPseudoTerminal(&master_, &terminal_);
    struct winsize size = {};
    size.ws_row = 24;
    size.ws_col = 80;
    // Set before the fork, so the program finds 80 columns by 24 rows from its first look.
    ioctl(master_, TIOCSWINSZ, &size);
    if (tcgetattr(terminal_, &initialModes_) != 0) FailWithErrno("tcgetattr");

    int stdoutPipe[2] = {-1, -1};
    if (options.separateStdout) {
        if (pipe2(stdoutPipe, O_CLOEXEC) != 0) FailWithErrno("pipe2");
        stdoutReader_ = stdoutPipe[0];
    }
    int errorPipe[2];
    if (pipe2(errorPipe, O_CLOEXEC) != 0) FailWithErrno("pipe2");

    // Typed before the fork, so the keys are waiting before the program can read.
    if (!options.typeAhead.empty()) Type(options.typeAhead);

    // The argument and environment arrays are made before the fork, since allocating memory in the
    // child is not async-signal-safe.
    std::vector<std::string> arguments = argv;
    std::vector<std::string> environment = ChangedEnvironment(options.environment);
    std::vector<char*> argvPointers = PointersTo(arguments);
    std::vector<char*> envPointers = PointersTo(environment);

    pid_ = fork();
    if (pid_ < 0) FailWithErrno("fork");
    if (pid_ == 0) {
        BecomeProgram(terminal_, stdoutPipe[1], options.controllingTerminal, argvPointers.data(), envPointers.data(),
                      errorPipe[1]);
    }
    // The parent must give up its writing ends, or neither pipe would ever report its end.
    if (stdoutPipe[1] >= 0) ::close(stdoutPipe[1]);
    ::close(errorPipe[1]);

    // The report pipe closes unread when exec succeeds.
    int error = 0;
    ssize_t count;
    do {
        count = ::read(errorPipe[0], &error, sizeof error);
    } while (count < 0 && errno == EINTR);
    ::close(errorPipe[0]);
    if (count > 0) {
        // The child is already exiting, so this wait is short. errno is set after it, since
        // waitpid may change it, and the exception then carries the child's own error.
        Reap(0);
        errno = error;
        FailWithErrno("cannot start " + argv[0]);
    }
}

PtyProcess::~PtyProcess() { CloseAll(); }

void PtyProcess::CloseAll() {
    // Once reaped, the process id may belong to another process, so it must not be signalled.
    if (pid_ > 0 && !reaped_) {
        kill(pid_, SIGKILL);
        Reap(0);
    }
    for (int* fd : {&master_, &terminal_, &stdoutReader_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

// The condition is tested before the time, so one that already holds succeeds even with a zero
// time-out, and output from the last read is still considered.
bool PtyProcess::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
        int left = RemainingMs(deadline);
        if (left == 0) return false;
        ReadAvailable(left);
    }
    return true;
}

bool PtyProcess::WaitFor(const std::string& text, std::chrono::milliseconds timeout) {
    return WaitUntil([&] { return terminalOutput_.find(text) != std::string::npos; }, timeout);
}

bool PtyProcess::WaitForStdout(const std::string& text, std::chrono::milliseconds timeout) {
    return WaitUntil([&] { return standardOutput_.find(text) != std::string::npos; }, timeout);
}

// The condition never holds, so reading goes on for the whole duration.
void PtyProcess::Pump(std::chrono::milliseconds duration) { WaitUntil([] { return false; }, duration); }

void PtyProcess::Type(const std::string& keys) { WriteAll(master_, keys.data(), keys.size()); }

void PtyProcess::Signal(int signalNumber) {
    if (pid_ > 0 && !reaped_) kill(pid_, signalNumber);
}

// Reap is tried before the deadline is checked, so a program that has already ended is found even
// with a zero time-out.
ExitResult PtyProcess::WaitForExit(std::chrono::milliseconds timeout) {
    // Short slices: the end of the program is only seen by asking for it.
    const auto deadline = Clock::now() + timeout;
    while (!Reap(WNOHANG) && Clock::now() < deadline) ReadAvailable(std::min(10, RemainingMs(deadline)));
    // What the program wrote last may still be on its way.
    while (reaped_ && ReadAvailable(0)) {
    }
    return result_;
}

struct termios PtyProcess::TerminalModes() const {
    struct termios modes = {};
    if (tcgetattr(terminal_, &modes) != 0) FailWithErrno("tcgetattr");
    return modes;
}

std::string PtyProcess::TakePendingInput() { return TakePendingBytes(terminal_); }

// Makes at most one read of up to 4096 bytes from each ready stream, so 10000 bytes need three
// calls or more. True only when bytes arrived; a time-out, an interrupted poll or the end of a
// stream gives false.
bool PtyProcess::ReadAvailable(int timeoutMs) {
    struct pollfd sources[2] = {{master_, POLLIN, 0}, {stdoutReader_, POLLIN, 0}};
    int ready = poll(sources, stdoutReader_ >= 0 ? 2 : 1, timeoutMs);
    if (ready <= 0) return false;
    bool gotSome = false;
    std::string* sinks[2] = {&terminalOutput_, &standardOutput_};
    for (int i = 0; i < 2; ++i) {
        if (sources[i].fd < 0 || !(sources[i].revents & (POLLIN | POLLHUP))) continue;
        char bytes[4096];
        ssize_t count = ::read(sources[i].fd, bytes, sizeof bytes);
        if (count > 0) {
            sinks[i]->append(bytes, static_cast<size_t>(count));
            gotSome = true;
        } else if (count == 0 && sources[i].fd == stdoutReader_) {
            // The program and all it started have closed standard output.
            ::close(stdoutReader_);
            // A pipe at its end stays ready for ever; leaving it in the poll would make every
            // later wait spin.
            stdoutReader_ = -1;
        }
    }
    return gotSome;
}

// With 0 this blocks until the child ends; with WNOHANG waitpid returns 0 for a running child, and
// the answer is false. A child can be reaped only once, hence the flag.
bool PtyProcess::Reap(int options) {
    if (reaped_) return true;
    int status = 0;
    pid_t done;
    do {
        done = waitpid(pid_, &status, options);
    } while (done < 0 && errno == EINTR);
    if (done != pid_) return false;
    reaped_ = true;
    result_.exited = WIFEXITED(status);
    // The exit code means something only after a normal exit, and the signal number only after a
    // fatal signal; the other one stays 0.
    result_.code = result_.exited ? WEXITSTATUS(status) : 0;
    result_.signaled = WIFSIGNALED(status);
    result_.signal = result_.signaled ? WTERMSIG(status) : 0;
    return true;
}

bool SameModes(const struct termios& a, const struct termios& b) {
    // Compared field by field, since the struct also holds members that are neither flags nor
    // control characters.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace test_support
