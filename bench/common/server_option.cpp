/*
 * Accepts just the two exact, lower-case names and leaves *pipeWire untouched when it refuses one.
 */
#include "server_option.h"

bool ReadServerOption(const std::string& value, bool* pipeWire, std::string* error) {
    if (value != "pulseaudio" && value != "pipewire") {
        *error = "--server needs pulseaudio or pipewire";
        return false;
    }
    *pipeWire = value == "pipewire";
    return true;
}
