// The --server option the benchmarks share: which private sound server they start.
#pragma once

#include <string>

// Reads the option's value, pulseaudio or pipewire, into *pipeWire; false, with the message in
// *error, for any other name.
bool ReadServerOption(const std::string& value, bool* pipeWire, std::string* error);
