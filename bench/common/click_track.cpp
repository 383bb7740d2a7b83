/*
 * Makes the test signal as 16-bit samples, along with the sample index at which each click starts.
 * Click times are drawn first, then the tone fills the whole track, and the clicks are added onto
 * it before the result is scaled to integers. The same shape, seed included, gives the same track
 * again.
 */
#include "click_track.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

std::vector<int64_t> IrregularClickTimes(const ClickTrackShape& shape) {
    std::mt19937 generator(shape.seed);
    std::uniform_real_distribution<double> gap(shape.minimumGapSeconds, shape.maximumGapSeconds);
    std::vector<int64_t> starts;
    double end = shape.leadInSeconds + shape.clicksSeconds;
    // The first click falls exactly at the end of the lead-in: 1.5 s at 44100 Hz is sample 66150.
    // The gaps must be above zero for the loop to end.
    for (double at = shape.leadInSeconds; at < end; at += gap(generator))
        starts.push_back(static_cast<int64_t>(std::llround(at * shape.rate)));
    return starts;
}

}  // namespace

double TrackSeconds(const ClickTrackShape& shape) {
    return shape.leadInSeconds + shape.clicksSeconds + shape.tailSeconds;
}

ClickTrack MakeClickTrack(const ClickTrackShape& shape) {
    ClickTrack track;
    track.clickStarts = IrregularClickTimes(shape);
    size_t count = static_cast<size_t>(std::llround(TrackSeconds(shape) * shape.rate));
    std::vector<double> signal(count);
    double step = 2 * M_PI * shape.toneHz / shape.rate;
    for (size_t i = 0; i < count; ++i) signal[i] = shape.toneLevel * std::sin(step * static_cast<double>(i));
    size_t clickLength = static_cast<size_t>(std::llround(shape.clickLengthSeconds * shape.rate));
    // With the defaults a click is 44 samples long (44.1 rounded); one that would run past the
    // track is cut at its end.
    for (int64_t start : track.clickStarts)
        for (size_t i = static_cast<size_t>(start); i < static_cast<size_t>(start) + clickLength && i < count; ++i)
            signal[i] += shape.clickLevel;
    track.samples.reserve(count);
    // A click on the tone's crest may pass full scale.
    for (double value : signal)
        track.samples.push_back(static_cast<int16_t>(std::clamp(std::lround(value * kFullScale), -32767L, 32767L)));
    return track;
}
