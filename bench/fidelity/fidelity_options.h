// The fidelity benchmark's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "monitor_taking.h"

struct FidelityOptions {
    std::string program;  // the built audio-passthrough
    double toneSeconds = 5;
    std::vector<int> rates{48000, 44100};
    int starts = 20;
    int runs = 1;  // the program's runs of the tones, each a new start
    double settleSeconds = 0;  // the tones begin this long after each tool starts
    bool speakersBusy = false;  // another client plays silence into the speakers throughout
    std::optional<std::string> keepDirectory;  // where recordings and logs stay
    bool peers = true;
    MonitorTaking taking = MonitorTaking::TwoSource;  // how the speakers' monitor is recorded
    bool pipeWire = false;  // a private PipeWire, recorded inside its graph, in place of PulseAudio
};

// Returns no options, with a message in error, when the line is not understood.
std::optional<FidelityOptions> ParseFidelityOptions(int argc, char** argv, std::string* error);

extern const char kFidelityUsage[];
