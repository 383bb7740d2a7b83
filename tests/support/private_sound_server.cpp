/*
 * Holds what the two private servers have in common: the device scripts, the handling of the
 * client environment, the pactl call and the choice of server by kind. ApplyEnvironment and Pactl
 * both build on the virtual Environment, so a server has to supply its entries just once.
 */
#include "private_sound_server.h"

#include <stdlib.h>

#include "private_pipewire.h"
#include "private_pulse.h"
#include "subprocess.h"

namespace test_support {

std::string PrivateSoundServer::StandardDevices() {
    // One module to a line, and the feed first, because the remapped source names feed.monitor as
    // its master. The outer quotes hold the module argument together, the inner ones the
    // description with its spaces.
    return "load-module module-null-sink sink_name=feed sink_properties=device.description=Feed\n"
           "load-module module-remap-source source_name=frontmic master=feed.monitor "
           "source_properties=\"device.description='Front Mic (IDT High Definition Audio CODEC)'\"\n"
           "load-module module-null-sink sink_name=speakers "
           "sink_properties=\"device.description='Speakers/HP (IDT High Definition Audio CODEC)'\"\n";
}

std::string PrivateSoundServer::OtherNamedDevices() {
    return "load-module module-null-sink sink_name=feed sink_properties=device.description=Feed\n"
           "load-module module-remap-source source_name=usbmic master=feed.monitor "
           "source_properties=\"device.description='USB Microphone'\"\n"
           "load-module module-null-sink sink_name=headphones sink_properties=\"device.description='Headphones'\"\n";
}

// Changes the whole process's environment, so call it before the clients connect and while no
// other thread reads the environment.
void PrivateSoundServer::ApplyEnvironment() const {
    for (const std::string& entry : Environment()) {
        size_t equals = entry.find('=');
        // A name alone is a variable the server's clients must not have.
        if (equals == std::string::npos) {
            unsetenv(entry.c_str());
            continue;
        }
        // Splits at the first "=", so "PULSE_SERVER=unix:/a=b" keeps "unix:/a=b" as its value; the
        // 1 replaces a value already set.
        setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
    }
}

int PrivateSoundServer::Pactl(const std::vector<std::string>& arguments, std::string* output) const {
    std::vector<std::string> command = {"pactl"};
    // A module's whole argument string travels as one element, with its spaces and quotes.
    command.insert(command.end(), arguments.begin(), arguments.end());
    return Run(command, Environment(), output);
}

// SoundServerName puts this into test names, where GoogleTest takes only letters, digits and
// underscores.
const char* NameOf(SoundServerKind kind) { return kind == SoundServerKind::PulseAudio ? "PulseAudio" : "PipeWire"; }

std::vector<SoundServerKind> AllSoundServers() { return {SoundServerKind::PulseAudio, SoundServerKind::PipeWire}; }

std::unique_ptr<PrivateSoundServer> StartSoundServer(SoundServerKind kind, const std::string& devices) {
    // The constructor starts the server, so the caller gets one that already answers, and
    // destroying it stops it.
    if (kind == SoundServerKind::PulseAudio) return std::make_unique<PrivatePulse>(devices);
    return std::make_unique<PrivatePipeWire>(devices);
}

}  // namespace test_support
