// A device's sample format as the sound server reports it, so that a client can open its
// stream in that format and the server converts nothing for it.
#pragma once

#include <optional>
#include <string>

struct DeviceFormat {
    std::string encoding;  // as pactl and pacat name it: "s16le", "float32le", ...
    int channels = 0;
    int rate = 0;
};

// The format of the device so named in the output of `pactl list short sinks` or
// `pactl list short sources` (one device a line: index, name, driver, "s16le 2ch 44100Hz",
// state, by tabs); nothing when the device is not listed or its format cannot be read.
std::optional<DeviceFormat> FormatInListing(const std::string& listing, const std::string& device);

// "s16le 2ch 44100Hz", as pactl writes it.
std::string FormatText(const DeviceFormat& format);
