// What the soak benchmark finds in a recording of the speakers: where the clicks arrived,
// how far their spacing strayed from one second, and where the tone broke.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace soak {

struct SoakFindings {
    // Sample index of each click's onset.
    std::vector<size_t> clicks;
    // How far click k came after click 0 beyond k seconds, in milliseconds.
    std::vector<double> clickDelayMs;
    // Where the delay changed by more than a millisecond from one click to the next: sound
    // dropped (negative) or repeated (positive), seen through the clicks.
    struct DelayStep {
        double atSeconds;
        double byMs;
    };
    std::vector<DelayStep> delaySteps;
    // Blocks of 5 ms where the tone was missing, and samples where it jumped, in seconds
    // from the start of the recording.
    std::vector<double> gapsAt;
    std::vector<double> jumpsAt;
    // How far the tone strays from a clean sine where nothing broke (99.9th percentile), and
    // the jump detector's threshold, set from it.
    double noiseResidual = 0;
    double jumpThreshold = 0;
};

SoakFindings AnalyseRecording(const std::vector<int16_t>& samples);

// The mean of the last ten click delays less the mean of the first ten.
double DelayDriftMs(const SoakFindings& findings);

}  // namespace soak
