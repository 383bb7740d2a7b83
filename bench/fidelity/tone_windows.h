// A recorded tone measured in short windows, each fitted by a sine, and the spread of the
// windows' figures.
#pragma once

#include <optional>
#include <vector>

#include "wav_file.h"

struct ToneWindow {
    double seconds = 0;  // where the window starts, into the recording
    double sinadDb = 0;
    double amplitude = 0;  // in sample units
    double hz = 0;
};

constexpr double kWindowSeconds = 0.05;

// The whole windows from from to to (seconds into the recording) on one channel, fitted near
// toneHz (within half a percent).
std::vector<ToneWindow> MeasureWindows(const PcmAudio& audio, int channel, double from, double to, double toneHz);

struct Spread {
    double min = 0, median = 0, max = 0;
};

// None for no values.
std::optional<Spread> SpreadOf(std::vector<double> values);
