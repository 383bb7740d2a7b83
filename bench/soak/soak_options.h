// The soak benchmark's command line: how long it plays, and on which server.
#pragma once

#include <optional>
#include <string>

struct SoakOptions {
    int seconds = 600;
    bool pipeWire = false;  // a private PipeWire in place of PulseAudio
    // Seconds into the sound from which and until which every processor is kept busy; none
    // when both are 0.
    int busyFrom = 0;
    int busyUntil = 0;
    // The same stretches told with the machine left idle: the idle figure to set a busy run's by.
    bool leftIdle = false;
};

// Returns no options, with a message in error, when the line is not understood.
std::optional<SoakOptions> ParseSoakOptions(int argc, const char* const* argv, std::string* error);

extern const char kSoakUsage[];
