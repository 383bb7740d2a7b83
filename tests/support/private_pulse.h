// A private PulseAudio daemon for tests: its own runtime directory and socket, the devices
// the test asks for, and stopped by its process id when the fixture goes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace test_support {

class PrivatePulse {
public:
    // The program's two devices, as a desktop would name them, behind a sink that feeds the
    // microphone: play into sink "feed" to be heard on "Front Mic (IDT High Definition Audio
    // CODEC)" (source "frontmic"); what reaches "Speakers/HP (IDT High Definition Audio CODEC)"
    // (sink "speakers") can be recorded from "speakers.monitor".
    static std::string StandardDevices();

    // Starts the daemon with these script lines after its protocol module; throws
    // std::runtime_error when it does not answer within a bounded time.
    explicit PrivatePulse(std::string devicesScript = StandardDevices());
    ~PrivatePulse();
    PrivatePulse(const PrivatePulse&) = delete;
    PrivatePulse& operator=(const PrivatePulse&) = delete;

    // "NAME=value" entries that point a client at this daemon.
    std::vector<std::string> Environment() const;
    // Points this process's own clients (in-process GStreamer elements) at the daemon.
    void ApplyEnvironment() const;

    // Runs pactl with these arguments against the daemon; returns its exit status.
    int Pactl(const std::vector<std::string>& arguments, std::string* output = nullptr) const;

    pid_t Pid() const { return pid_; }
    const std::string& Directory() const { return directory_; }

    // Ends the daemon at once (SIGKILL), as a crash would; Start brings it back with the
    // same socket and devices.
    void Kill();
    void Start();

private:
    void Stop();
    bool WaitUntilAnswering() const;

    std::string directory_;
    std::string socket_;
    std::string scriptPath_;
    pid_t pid_ = -1;
};

}  // namespace test_support
