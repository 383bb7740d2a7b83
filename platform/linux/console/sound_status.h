// What happens to the sound after the graph has started is told on standard error, one line
// each time, so that a user can see why the sound stopped; standard output stays the program's.
#pragma once

#include <string_view>

// Writes "audio-passthrough: " and the text as one line; control characters in the text,
// line breaks among them, become spaces.
void WriteSoundStatus(std::string_view text);
