// The signal played into the microphone: a steady tone, so that a gap or a splice in what
// reaches the speakers shows as a break in it, and on the tone short clicks. The latency
// benchmark spaces them irregularly, so that a long delay cannot pass for a short one; the
// soak benchmark one a second, so that their spacing shows how the delay moves.
#pragma once

#include <cstdint>
#include <vector>

// The sample value of a level of 1.
constexpr double kFullScale = 32767;

struct ClickTrackShape {
    int rate = 44100;
    double leadInSeconds = 1.5;
    double clicksSeconds = 60;
    double tailSeconds = 1.0;
    double minimumGapSeconds = 0.25;
    double maximumGapSeconds = 0.45;
    // The golden section of a kilohertz, so that a buffer of any whole number of milliseconds
    // (or of a power of two samples) repeated or skipped lands at another phase of the tone.
    double toneHz = 1618;
    double toneLevel = 0.1;
    double clickLevel = 0.8;
    double clickLengthSeconds = 0.001;
    unsigned seed = 5;
};

struct ClickTrack {
    std::vector<int16_t> samples;
    std::vector<int64_t> clickStarts;
};

ClickTrack MakeClickTrack(const ClickTrackShape& shape);

double TrackSeconds(const ClickTrackShape& shape);
