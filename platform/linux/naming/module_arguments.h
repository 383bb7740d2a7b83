// The arguments of the two modules that make the named devices, as the server's module-argument
// parser reads them: PulseAudio's, which takes a backslash as an escape, and pipewire-pulse's,
// which keeps it. A quoted value reads the same in both only while it holds no quote and no
// backslash, so a value that does is refused, never escaped.
#pragma once

#include <string>
#include <string_view>

#include "device_naming.h"

// The server's names of the two devices made; they also mark the modules as ours.
extern const char kMadeSourceName[];
extern const char kMadeSinkName[];

// Whether the text can stand between quotes as one value, on its one line, for either parser.
bool CanQuote(std::string_view value);

// Whether the server's name of a device can be a master: printable ASCII (as the servers name
// sound cards and Bluetooth devices), quotable, and not read as something else (a number is an
// index, a name beginning with '@' one of the server's stand-ins for a default).
bool CanBeMaster(std::string_view nodeName);

// "source_name=... master="<master>" source_properties="device.description='<fullName>'"", for
// a master and a full name that pass the checks above.
std::string MadeSourceArguments(std::string_view master, std::string_view fullName);
std::string MadeSinkArguments(std::string_view master, std::string_view fullName);

// Whether a module the server lists is one of the two made here.
bool IsMadeModule(std::string_view moduleName, std::string_view arguments);

constexpr char kRemapSourceModule[] = "module-remap-source";
constexpr char kRemapSinkModule[] = "module-remap-sink";

// The one way each server loads the two modules at every start.
LastingSetUp PulseAudioLastingSetUp(const std::string& sourceArguments, const std::string& sinkArguments);
LastingSetUp PipeWireLastingSetUp(const std::string& sourceArguments, const std::string& sinkArguments);
