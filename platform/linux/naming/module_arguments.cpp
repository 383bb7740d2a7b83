/*
 * Builds the text that loads the two remap modules, as arguments for a running server and as lines
 * for its configuration. The same argument string serves both, so a lasting set-up makes the same
 * devices as a direct load. Names must pass CanQuote or CanBeMaster first, since the builders
 * check nothing themselves. The arguments also open with a fixed prefix, by which IsMadeModule
 * later recognises a module for removal.
 */
#include "naming/module_arguments.h"

#include <algorithm>

// Changing either name leaves devices made under the old one unrecognised, so they would no longer
// be removed.
const char kMadeSourceName[] = "audio_passthrough_capture";
const char kMadeSinkName[] = "audio_passthrough_render";

namespace {

// Takes an unsigned byte: as a signed char, a UTF-8 byte such as 0xC3 would be negative and pass
// for a control.
bool IsLineControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

std::string Arguments(const char* nameKey, const char* name, const char* propertiesKey, std::string_view master,
                      std::string_view fullName) {
    // The name has to come first and be followed by a space, as MadePrefix expects.
    std::string arguments = std::string(nameKey) + "=" + name;
    arguments += " master=\"" + std::string(master) + "\"";
    // Two levels of quotes: the double ones hold the whole property list, the single ones the
    // description, so "Desk Mic" gives source_properties="device.description='Desk Mic'".
    arguments += " " + std::string(propertiesKey) + "=\"device.description='" + std::string(fullName) + "'\"";
    return arguments;
}

// What the arguments of a module made here begin with.
std::string MadePrefix(const char* nameKey, const char* name) { return std::string(nameKey) + "=" + name + " "; }

// A string of pipewire-pulse's configuration (SPA JSON): quotes and backslashes escaped. The
// arguments hold no control, which CanQuote saw to.
std::string ConfigurationString(const std::string& text) {
    std::string quoted = "\"";
    for (char byte : text) {
        if (byte == '"' || byte == '\\') quoted += '\\';
        quoted += byte;
    }
    return quoted + "\"";
}

// Module and arguments become one string, so master="x" is written as master=\"x\" inside it.
std::string PipeWireCommand(const char* module, const std::string& arguments) {
    return "  { cmd = \"load-module\" args = " + ConfigurationString(std::string(module) + " " + arguments) +
           " flags = [ nofail ] }";
}

}  // namespace

bool CanQuote(std::string_view value) {
    return std::none_of(value.begin(), value.end(), [](char byte) {
        return byte == '"' || byte == '\'' || byte == '\\' || IsLineControl(static_cast<unsigned char>(byte));
    });
}

bool CanBeMaster(std::string_view nodeName) {
    bool printable = std::all_of(nodeName.begin(), nodeName.end(), [](char byte) { return byte >= ' ' && byte <= '~'; });
    // The empty test stands before front(), which is undefined on an empty view.
    if (nodeName.empty() || nodeName.front() == '@' || !printable || !CanQuote(nodeName)) return false;
    // Refuses "42" but accepts "42a".
    return !std::all_of(nodeName.begin(), nodeName.end(), [](char byte) { return byte >= '0' && byte <= '9'; });
}

std::string MadeSourceArguments(std::string_view master, std::string_view fullName) {
    return Arguments("source_name", kMadeSourceName, "source_properties", master, fullName);
}

std::string MadeSinkArguments(std::string_view master, std::string_view fullName) {
    return Arguments("sink_name", kMadeSinkName, "sink_properties", master, fullName);
}

// A module of any other kind leaves the prefix empty and is refused. The prefix's closing space
// keeps a longer name, such as audio_passthrough_capture2, from matching; arguments shorter than
// the prefix simply compare unequal.
bool IsMadeModule(std::string_view moduleName, std::string_view arguments) {
    std::string prefix;
    if (moduleName == kRemapSourceModule) prefix = MadePrefix("source_name", kMadeSourceName);
    if (moduleName == kRemapSinkModule) prefix = MadePrefix("sink_name", kMadeSinkName);
    return !prefix.empty() && arguments.substr(0, prefix.size()) == prefix;
}

// The arguments go in unescaped here, whereas PipeWireLastingSetUp has to wrap them in a quoted
// string.
LastingSetUp PulseAudioLastingSetUp(const std::string& sourceArguments, const std::string& sinkArguments) {
    // A failing line would stop the server from starting: with .nofail a device missing at the
    // start (unplugged) costs its own line only.
    return {"~/.config/pulse/default.pa",
            {"# The system's own set-up, once, at the top of the file:", ".include /etc/pulse/default.pa",
             "# The names audio-passthrough looks for, where the devices are there at the start:", ".nofail",
             std::string("load-module ") + kRemapSourceModule + " " + sourceArguments,
             std::string("load-module ") + kRemapSinkModule + " " + sinkArguments, ".fail"},
            "pulseaudio -k"};
}

LastingSetUp PipeWireLastingSetUp(const std::string& sourceArguments, const std::string& sinkArguments) {
    // WirePlumber joins each to its master once that device is there.
    return {"~/.config/pipewire/pipewire-pulse.conf.d/51-audio-passthrough.conf",
            {"pulse.cmd = [", PipeWireCommand(kRemapSourceModule, sourceArguments),
             PipeWireCommand(kRemapSinkModule, sinkArguments), "]"},
            "systemctl --user restart pipewire-pulse"};
}
