// What the tests ask of a private sound server, whichever it is (PulseAudio, or PipeWire with
// its PulseAudio server): its clients' environment, pactl against it, a crash and a restart.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace test_support {

class PrivateSoundServer {
public:
    // The program's two devices, as a desktop would name them, behind a sink that feeds the
    // microphone: play into sink "feed" to be heard on "Front Mic (IDT High Definition Audio
    // CODEC)" (source "frontmic"); what reaches "Speakers/HP (IDT High Definition Audio CODEC)"
    // (sink "speakers") can be recorded from "speakers.monitor". Lines of "load-module" for
    // the server's PulseAudio protocol.
    static std::string StandardDevices();
    // A desktop's devices under names of their own, as a user's machine has them: play into sink
    // "feed" to be heard on "USB Microphone" (source "usbmic"); what reaches "Headphones" (sink
    // "headphones") can be recorded from "headphones.monitor".
    static std::string OtherNamedDevices();

    virtual ~PrivateSoundServer() = default;

    // "NAME=value" entries that point a client at this server.
    virtual std::vector<std::string> Environment() const = 0;
    // Points this process's own clients (in-process GStreamer elements) at the server.
    void ApplyEnvironment() const;

    // Runs pactl with these arguments against the server; returns its exit status.
    int Pactl(const std::vector<std::string>& arguments, std::string* output = nullptr) const;

    // Plays a sine of this frequency at half of full scale into the sink until the server stops.
    virtual bool PlayTone(const std::string& sink, int frequency) = 0;

    // The GStreamer device providers (factory names, comma-separated) through which a desktop
    // on this server sees its devices.
    virtual std::string DeviceProviders() const = 0;

    // Ends the server at once (SIGKILL), as a crash would; Start brings it back with the
    // same socket and devices.
    virtual void Kill() = 0;
    virtual void Start() = 0;
};

// The servers the tests run on, by name; a test parameterised over them takes these.
enum class SoundServerKind { PulseAudio, PipeWire };
const char* NameOf(SoundServerKind kind);
std::vector<SoundServerKind> AllSoundServers();
// Names a test case by its server, for INSTANTIATE_TEST_SUITE_P.
struct SoundServerName {
    template <typename ParamInfo>
    std::string operator()(const ParamInfo& info) const {
        return NameOf(info.param);
    }
};

// Starts a private server of that kind with these devices; throws std::runtime_error when it
// does not answer within a bounded time.
std::unique_ptr<PrivateSoundServer> StartSoundServer(SoundServerKind kind,
                                                     const std::string& devices = PrivateSoundServer::StandardDevices());

}  // namespace test_support
