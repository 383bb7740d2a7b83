// Two of the sound server's devices made known by the names the program looks for, through the
// server's PulseAudio protocol (PulseAudio itself, or PipeWire's pipewire-pulse): a source
// remapped from the chosen capture device and a sink remapped onto the chosen render device,
// which pass the sound on unchanged and carry the names. The server keeps them until it stops.
//
// A device is chosen only by an exact match against the server's own list, and only the
// server's own name for it goes into what the server is asked to load. Only the two devices
// made here, known by the server names they are given, are ever removed; nothing else on the
// server changes.
#pragma once

#include <string>
#include <vector>

#include "result_codes.h"

// A device as the sound server lists it.
struct ServerDevice {
    // Its description, which the device listing shows as the full name.
    std::string fullName;
    // The server's own name for it.
    std::string nodeName;
};

// What a name given for one kind of device selects.
enum class NameMatch {
    // Exactly one device of that kind has it as its full name or its node name: device.
    One,
    // None of that kind has: others holds the closest of that kind, nearest first.
    None,
    // Only a device of the other kind has: device.
    OtherKind,
    // Several of that kind have it as their full name: others holds them.
    Several,
    // Exactly one, whose node name cannot be passed to the server safely: device.
    NotCarried,
};

struct NameChoice {
    NameMatch match = NameMatch::None;
    ServerDevice device;
    std::vector<ServerDevice> others;
};

// The one way the server at hand makes the two devices again at each start.
struct LastingSetUp {
    // The file the lines belong in, from the user's home folder ("~/...").
    std::string file;
    std::vector<std::string> lines;
    // The command that restarts the server, so that it reads them.
    std::string restart;
};

// The full names the two made devices carry.
struct MadeDeviceNames {
    std::string capture;
    std::string render;
};

// What a call found and did.
struct DeviceNaming {
    NameChoice capture;
    NameChoice render;
    LastingSetUp lasting;
    // How many of the devices made before were removed.
    int removed = 0;
    // The server's words for what it could not do.
    std::string serverWords;
};

// Makes the devices named capture and render (full names or node names) known by names, in
// place of any made before, and waits until the server lists them. Returns S_OK, with both
// choices One and the lasting set-up filled;
// E_INVALIDARG when a choice is not One, with nothing changed;
// VFW_E_NO_AUDIO_HARDWARE when no server answers, E_FAIL when the server does not do what it
// is asked: serverWords says why, and nothing made here is left.
HRESULT UseServerDevices(const std::string& capture, const std::string& render, const MadeDeviceNames& names,
                         DeviceNaming* pNaming);

// Removes the devices made before, if any, and waits until the server no longer lists them.
// Returns S_OK with removed set, or as UseServerDevices does when the server fails.
HRESULT RemoveMadeDevices(DeviceNaming* pNaming);
