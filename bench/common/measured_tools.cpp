/*
 * Starts and stops the tools being measured, either as child processes joined by pipes or as a
 * module in the sound server. In a CommandChain, pids_ and reaped_ run in parallel, and reaped_
 * tells Stop which children it may still signal. A ServerModule keeps the index the server gave
 * it, and needs it to unload. Both destructors call Stop, which does nothing the second time.
 */
#include "measured_tools.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "child_processes.h"

namespace {

constexpr double kGraceSeconds = 3;

// Whether the process has ended (a zombie not yet reaped counts as ended).
bool HasEnded(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    size_t close = line.rfind(')');
    // The state letter stands two places after the parenthesis, as in "7 (pacat) Z". Reading it
    // here, without waitpid, leaves the child to be reaped by AwaitChild.
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z';
}

}  // namespace

CommandChain::CommandChain(std::string name, std::vector<std::vector<std::string>> commands, std::string logPath,
                           bool endsAtEndOfInput)
    : MeasuredTool(std::move(name)), commands_(std::move(commands)), logPath_(std::move(logPath)),
      endsAtEndOfInput_(endsAtEndOfInput) {}

CommandChain::~CommandChain() { Stop(); }

void CommandChain::Start() {
    int log = open(logPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log < 0) throw std::runtime_error("cannot open " + logPath_);
    int input[2];
    // Close-on-exec keeps the pipe ends out of the other children; a stray copy of a write end
    // would keep its reader from seeing the end of its input.
    if (pipe2(input, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
    heldInput_ = input[1];
    int next = input[0];
    try {
        for (size_t i = 0; i < commands_.size(); ++i) {
            int link[2] = {-1, -1};
            bool last = i + 1 == commands_.size();
            if (!last && pipe2(link, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
            // With two commands the first reads the held pipe and writes to link[1]; the second
            // reads link[0] and writes to the log. Errors from both go to the log.
            pids_.push_back(StartChild(commands_[i], next, last ? log : link[1], log));
            reaped_.push_back(false);
            close(next);
            // Marks the descriptor as closed, so that the handler below does not close it again.
            next = -1;
            if (!last) {
                // While this process held the write end, the next command would never reach the
                // end of its input.
                close(link[1]);
                next = link[0];
            }
        }
    } catch (...) {
        if (next >= 0) close(next);
        close(log);
        throw;
    }
    close(log);
}

bool CommandChain::EndedEarly() const {
    for (pid_t pid : pids_)
        if (HasEnded(pid)) return true;
    return false;
}

void CommandChain::AwaitEnd(double seconds) {
    // The limit holds for each command in turn, not for the chain as a whole.
    for (size_t i = 0; i < pids_.size(); ++i)
        if (!reaped_[i]) reaped_[i] = AwaitChild(pids_[i], seconds);
}

void CommandChain::Stop() {
    if (heldInput_ >= 0) {
        close(heldInput_);
        heldInput_ = -1;
        // Only the first command reads the held pipe, so it alone is given time to end by itself
        // before the signals.
        if (endsAtEndOfInput_ && !pids_.empty() && !reaped_[0]) reaped_[0] = AwaitChild(pids_[0], kGraceSeconds);
    }
    // A reaped child's id may already be another process's: only unreaped ones are signalled.
    for (size_t i = 0; i < pids_.size(); ++i)
        if (!reaped_[i]) StopChild(pids_[i], kGraceSeconds);
    pids_.clear();
    reaped_.clear();
}

ServerModule::ServerModule(std::string name, const test_support::PrivateSoundServer& server,
                           std::vector<std::string> loadArguments)
    : MeasuredTool(std::move(name)), server_(server), loadArguments_(std::move(loadArguments)) {}

ServerModule::~ServerModule() { Stop(); }

void ServerModule::Start() {
    std::vector<std::string> command = {"load-module"};
    command.insert(command.end(), loadArguments_.begin(), loadArguments_.end());
    std::string output;
    if (server_.Pactl(command, &output) != 0) throw std::runtime_error("the server does not load " + loadArguments_[0]);
    // pactl prints the new module's index on a line: "23" and a line break are kept as "23". An
    // empty index_ means that nothing is loaded.
    index_ = output.substr(0, output.find_first_of("\r\n"));
}

void ServerModule::Stop() {
    if (index_.empty()) return;
    server_.Pactl({"unload-module", index_});
    index_.clear();
}
