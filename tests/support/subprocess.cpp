/*
 * Starts child processes with fork and exec and collects their exit status by polling. Spawn and
 * Run share one start path; Run also reads the child's output to its end before it waits. The
 * kernel hands out a child's status once, so whichever of IsAlive and WaitForExit sees the end
 * first takes it.
 */
#include "subprocess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "child_environment.h"

namespace test_support {

namespace {

constexpr auto kRunLimit = std::chrono::seconds(60);

// Runs between fork and exec in a process with other threads, where another thread may have
// held the allocator's lock at the fork: only async-signal-safe calls, nothing allocated.
[[noreturn]] void ExecInChild(char** argv, char** envp, int outputFd) {
    int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    // The copy that dup2 makes has no close-on-exec flag, so it survives the exec while the pipe's
    // own ends close.
    if (outputFd >= 0) dup2(outputFd, STDOUT_FILENO);
    execvpe(argv[0], argv, envp);
    // 127 is also a shell's status for a command not found. _exit skips the exit handlers and
    // stdio buffers copied from the parent.
    _exit(127);
}

pid_t SpawnWithOutput(const std::vector<std::string>& command, const std::vector<std::string>& environment,
                      int outputFd) {
    std::vector<std::string> words = command;
    std::vector<std::string> entries = ChangedEnvironment(environment);
    std::vector<char*> argv = PointersTo(words);
    std::vector<char*> envp = PointersTo(entries);
    pid_t pid = fork();
    if (pid == 0) ExecInChild(argv.data(), envp.data(), outputFd);
    return pid;
}

// Exit code 3 gives 3; SIGKILL, signal 9, gives 128 + 9 = 137.
int StatusOf(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }

}  // namespace

pid_t Spawn(const std::vector<std::string>& command, const std::vector<std::string>& environment) {
    return SpawnWithOutput(command, environment, -1);
}

int Run(const std::vector<std::string>& command, const std::vector<std::string>& environment, std::string* output) {
    int pipeFds[2] = {-1, -1};
    if (output && pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    pid_t pid = SpawnWithOutput(command, environment, output ? pipeFds[1] : -1);
    if (pid < 0) return -1;
    if (output) {
        // As long as the parent held a write end, the read loop would never see the end of the
        // output.
        close(pipeFds[1]);
        output->clear();
        char buffer[4096];
        ssize_t count;
        while ((count = read(pipeFds[0], buffer, sizeof buffer)) > 0) output->append(buffer, static_cast<size_t>(count));
        close(pipeFds[0]);
    }
    int status = 0;
    if (!WaitForExit(pid, kRunLimit, &status)) {
        kill(pid, SIGKILL);
        WaitForExit(pid, kRunLimit, &status);
    }
    return status;
}

bool IsAlive(pid_t pid) {
    int raw = 0;
    pid_t waited = waitpid(pid, &raw, WNOHANG);
    if (waited == 0) return true;
    // Reaped here: a later wait must not look for it again.
    return false;
}

bool WaitForExit(pid_t pid, std::chrono::milliseconds limit, int* status) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int raw = 0;
        pid_t waited = waitpid(pid, &raw, WNOHANG);
        if (waited == pid) {
            if (status) *status = StatusOf(raw);
            return true;
        }
        // With no such child left, for example after IsAlive reaped it, the process counts as
        // ended and *status stays as it was.
        if (waited < 0 && errno != EINTR) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace test_support
