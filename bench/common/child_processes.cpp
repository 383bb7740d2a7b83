/*
 * Starts, awaits and stops child processes, and reads their use of processor and memory from
 * /proc. A pid from StartChild belongs to the caller until AwaitChild or StopChild has reaped it.
 * After that the number may name another process, so it must not be used again.
 */
#include "child_processes.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

pid_t StartChild(const std::vector<std::string>& argv, int input, int output, int error) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 lose the close-on-exec flag, so a caller can open its descriptors
    // with O_CLOEXEC and the child keeps just these three.
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, error, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::vector<char*> words;
    // The pointers reach into argv's own strings, which outlive the call; the list must end with a
    // null.
    for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
    words.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp returns the error number itself, hence strerror(failed) and not errno.
    int failed = posix_spawnp(&pid, words[0], &actions, &attributes, words.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(failed));
    return pid;
}

bool AwaitChild(pid_t pid, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int status = 0;
        pid_t waited = waitpid(pid, &status, WNOHANG);
        // An error other than EINTR, such as ECHILD for a child already reaped, counts as ended.
        // The deadline is looked at after this, so a limit of 0 still polls once.
        if (waited == pid || (waited < 0 && errno != EINTR)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void StopChild(pid_t pid, double graceSeconds) {
    // kill takes 0 and negative numbers as process groups, so an unset pid of -1 must not reach
    // it.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    if (AwaitChild(pid, graceSeconds)) return;
    kill(pid, SIGKILL);
    AwaitChild(pid, graceSeconds);
}

double ProcessorSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return 0;
    // The command name may hold spaces; the fields are counted from its closing parenthesis.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long long ticks = 0;
    // The text after the parenthesis begins at field 3, the state; fields 14 and 15 are user and
    // system time in clock ticks. With 100 ticks a second, 150 and 50 give 2.0 seconds.
    for (int index = 3; fields >> field; ++index) {
        if (index == 14 || index == 15) ticks += std::stoull(field);
        if (index == 15) break;
    }
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ProcessorSecondsOf(const std::vector<pid_t>& pids) {
    double total = 0;
    for (pid_t pid : pids) total += ProcessorSeconds(pid);
    return total;
}

long ResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}
