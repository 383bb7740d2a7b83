// What happens to the sound after the graph has started is told on standard error, one line
// each time, so that a user can see why the sound stopped; standard output stays the program's.
#pragma once

#include <string_view>

// Writes "audio-passthrough: " and the text, which may hold a device's name or a sound
// server's words, as one line. Its control characters, line breaks among them, become spaces;
// where standard error is a terminal they become '?', as do the C1 controls and bytes that are
// not UTF-8.
void WriteSoundStatus(std::string_view text);
