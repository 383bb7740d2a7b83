#pragma once

#include <string>

#include "device_naming.h"
#include "media_platform.h"

// The lines of --use and --use-none. What was done goes to standard output, around the device
// listing; why nothing was done goes to standard error, after "audio-passthrough-devices: ".
// Names that came from outside (typed, or the server's) are written as the listing writes them
// (OneLineName, for the stream they go to).

// The kind of device a name was given for, and the kind given in its place.
struct DeviceKind {
    const char* szName;
    const char* szOther;
};
extern const DeviceKind CAPTURE_KIND;
extern const DeviceKind RENDER_KIND;

// "The capture device "<full name>" is now also named "<made name>"."
void WriteMadeLine(const DeviceKind& kind, const ServerDevice& device, const char* szMadeName);

// How long the names last, and the lines that keep them, to be copied whole.
void WriteLastingSetUp(const LastingSetUp& lasting);

void WriteRemovedLine(int removed);

// Why the name given for that kind of device selects none to name.
void WriteChoiceFailure(const DeviceKind& kind, const std::string& given, const NameChoice& choice);

// No server to reach (VFW_E_NO_AUDIO_HARDWARE), or one that failed (E_FAIL), in its own words.
void WriteServerFailure(HRESULT hr, const std::string& words);

// The command's forms, on standard output; on standard error after a note of the misuse.
void WriteUsage();
void WriteMisuse();
