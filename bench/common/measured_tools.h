// The ways of passing microphone sound to the speakers that the benchmark sets side by side:
// a chain of commands joined by pipes (the program, pacat | pacat, gst-launch-1.0), or a
// module loaded into the sound server.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "private_sound_server.h"

class MeasuredTool {
public:
    explicit MeasuredTool(std::string name) : name_(std::move(name)) {}
    virtual ~MeasuredTool() = default;
    MeasuredTool(const MeasuredTool&) = delete;
    MeasuredTool& operator=(const MeasuredTool&) = delete;

    const std::string& Name() const { return name_; }
    // Throws std::runtime_error when it cannot be started.
    virtual void Start() = 0;
    // The processes whose processor time and memory are the tool's; none for a module.
    virtual std::vector<pid_t> Processes() const = 0;
    // Whether a process of it ended by itself before it was stopped.
    virtual bool EndedEarly() const = 0;
    virtual void Stop() = 0;

private:
    std::string name_;
};

class CommandChain : public MeasuredTool {
public:
    // Each command's output feeds the next one's input; the first one's input is a pipe held
    // open until Stop, and a command that ends at the end of its input is given that first.
    CommandChain(std::string name, std::vector<std::vector<std::string>> commands, std::string logPath,
                 bool endsAtEndOfInput);
    ~CommandChain() override;

    void Start() override;
    std::vector<pid_t> Processes() const override { return pids_; }
    bool EndedEarly() const override;
    void Stop() override;
    // Waits up to the limit for every command to end by itself.
    void AwaitEnd(double seconds);

private:
    std::vector<std::vector<std::string>> commands_;
    std::string logPath_;
    bool endsAtEndOfInput_;
    std::vector<pid_t> pids_;
    std::vector<bool> reaped_;
    int heldInput_ = -1;
};

class ServerModule : public MeasuredTool {
public:
    ServerModule(std::string name, const test_support::PrivateSoundServer& server,
                 std::vector<std::string> loadArguments);
    ~ServerModule() override;

    void Start() override;
    std::vector<pid_t> Processes() const override { return {}; }
    bool EndedEarly() const override { return false; }
    void Stop() override;

private:
    const test_support::PrivateSoundServer& server_;
    std::vector<std::string> loadArguments_;
    std::string index_;
};
