// The benchmark's command line.
#pragma once

#include <optional>
#include <string>

#include "monitor_taking.h"

struct BenchOptions {
    std::string program;          // the built audio-passthrough
    double clicksSeconds = 60;    // per tool
    unsigned seed = 5;
    std::optional<std::string> keepDirectory;  // where recordings and logs stay
    bool peers = true;            // off: the program alone, for quick tuning runs
    MonitorTaking taking = MonitorTaking::TwoSource;  // how the speakers' monitor is recorded
    bool pipeWire = false;        // a private PipeWire, recorded inside its graph, in place of PulseAudio
    bool speakersBusy = false;    // another client plays silence into the speakers throughout
};

// Returns no options, with a message in error, when the line is not understood.
std::optional<BenchOptions> ParseBenchOptions(int argc, char** argv, std::string* error);

extern const char kBenchUsage[];
