// What the soak benchmark finds in a recording of the speakers: where the clicks arrived,
// how far their spacing strayed from one second, and where the tone broke.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "recording_clock.h"

namespace soak {

struct SoakFindings {
    // Sample index of each click's onset.
    std::vector<size_t> clicks;
    // How far click k came after click 0 beyond k seconds, in milliseconds, counted in the
    // recording's own samples.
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

// From each click on the microphone to the same click on the speakers (ms), both recordings
// read on the steady clock. Each speaker click is paired with the microphone click nearest it
// on that clock, within half a second, so that one missing in either does not shift the rest.
// The figure includes how late each recorder hears its device, the same throughout: only its
// changes count.
std::vector<double> ClickDelaysOnClockMs(const std::vector<size_t>& heardClicks, const RecordingClock& heardClock,
                                         const std::vector<size_t>& sentClicks, const RecordingClock& sentClock);

// The speakers' breaks (gaps and jumps, seconds into their recording) that the microphone's
// recording does not share. A break there at the same moment on the steady clock is the
// recording's, where one recording takes both; one a delay earlier came in with the sound.
// Either is not the program's. delayMs is the delay on that clock, withinMs the clocks' error.
std::vector<double> BreaksOfTheSpeakersAlone(const std::vector<double>& heardBreaks, const RecordingClock& heardClock,
                                             const std::vector<double>& sentBreaks, const RecordingClock& sentClock,
                                             double delayMs, double withinMs);

// The mean of the last ten delays less the mean of the first ten.
double DriftMs(const std::vector<double>& delaysMs);

}  // namespace soak
