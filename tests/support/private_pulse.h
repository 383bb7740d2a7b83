// A private PulseAudio daemon for tests: its own runtime directory and socket, the devices
// the test asks for, and stopped by its process id when the fixture goes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "private_sound_server.h"

namespace test_support {

class PrivatePulse : public PrivateSoundServer {
public:
    // Starts the daemon with these script lines after its protocol module; throws
    // std::runtime_error when it does not answer within a bounded time.
    explicit PrivatePulse(std::string devicesScript = StandardDevices());
    ~PrivatePulse() override;
    PrivatePulse(const PrivatePulse&) = delete;
    PrivatePulse& operator=(const PrivatePulse&) = delete;

    std::vector<std::string> Environment() const override;
    // Through module-sine, within the daemon, so that no client of the test can falter.
    bool PlayTone(const std::string& sink, int frequency) override;
    std::string DeviceProviders() const override { return "pulsedeviceprovider"; }

    pid_t Pid() const { return pid_; }
    const std::string& Directory() const { return directory_; }

    void Kill() override;
    void Start() override;

private:
    void Stop();
    bool WaitUntilAnswering() const;

    std::string directory_;
    std::string socket_;
    std::string scriptPath_;
    pid_t pid_ = -1;
};

}  // namespace test_support
