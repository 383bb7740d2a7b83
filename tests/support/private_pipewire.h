// A private PipeWire for tests, as a desktop runs it: a session bus, the pipewire daemon, the
// WirePlumber session manager and pipewire-pulse, PipeWire's PulseAudio server, all in runtime,
// configuration and state folders of their own, so that nothing touches a user's set-up. Its
// devices are made through pactl; each process is stopped by its id when the fixture goes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "private_sound_server.h"

namespace test_support {

class PrivatePipeWire : public PrivateSoundServer {
public:
    // Starts the servers and loads these lines of "load-module" through pactl; throws
    // std::runtime_error when they do not answer, or the devices are not linked, within a
    // bounded time.
    explicit PrivatePipeWire(std::string devicesScript = StandardDevices());
    // The same, with this configuration for pipewire-pulse, as a user's file in its conf.d
    // folder holds it; it is read at each start, before the devices are loaded.
    PrivatePipeWire(std::string devicesScript, std::string pulseConfiguration);
    ~PrivatePipeWire() override;
    PrivatePipeWire(const PrivatePipeWire&) = delete;
    PrivatePipeWire& operator=(const PrivatePipeWire&) = delete;

    std::vector<std::string> Environment() const override;
    // PipeWire's PulseAudio server has no module-sine: a player with a second of the tone
    // buffered in the server, so that a busy machine does not break it.
    bool PlayTone(const std::string& sink, int frequency) override;
    // Its own and its PulseAudio server's, as a PipeWire desktop has both.
    std::string DeviceProviders() const override { return "pipewiredeviceprovider,pulsedeviceprovider"; }

    // Ends pipewire, WirePlumber and pipewire-pulse at once (SIGKILL), as a crash of the sound
    // server would; the session bus stays, as a desktop's does.
    void Kill() override;
    void Start() override;

    // Every process of ours that runs: the bus, the three servers, the tone players.
    std::vector<pid_t> Pids() const;
    // Every link between two ports of the graph, as "node:port -> node:port", by pw-link.
    std::vector<std::string> Links() const;
    const std::string& Directory() const { return directory_; }

private:
    struct Daemon {
        const char* command;
        pid_t pid = -1;
    };

    void WriteConfiguration() const;
    void StartDaemon(Daemon& daemon);
    pid_t SpawnLogged(const std::string& name, const std::vector<std::string>& command,
                      const std::vector<std::string>& environment) const;
    bool StartServers();
    bool WaitFor(bool (PrivatePipeWire::*ready)() const);
    bool BusListens() const;
    bool PipeWireListens() const;
    bool PulseAnswers() const;
    bool DevicesLinked() const;
    bool LoadDevices() const;
    bool AllAlive();
    void StopServers(int signal);
    void Stop();

    std::string directory_;
    std::string devicesScript_;
    std::string pulseConfiguration_;
    Daemon bus_{"dbus-daemon"};
    // In the order they start; they stop in the other.
    Daemon servers_[3] = {{"pipewire"}, {"wireplumber"}, {"pipewire-pulse"}};
    std::vector<pid_t> tonePlayers_;
};

}  // namespace test_support
