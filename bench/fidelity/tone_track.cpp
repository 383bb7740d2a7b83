/*
 * Builds the test sound as 16-bit samples and finds where a tone starts in a recording of it. The
 * track is the lead silence, then a gap and a tone for each frequency, and the expected length is
 * computed from the same shape. The onset search takes thresholds relative to the tone's level, so
 * it needs the level the track was made with.
 */
#include "tone_track.h"

#include <cmath>
#include <cstdlib>

#include "click_track.h"

namespace {

constexpr double kLongestRise = 0.005;

}  // namespace

std::vector<int16_t> MakeToneTrack(const ToneTrackShape& shape) {
    std::vector<int16_t> samples(static_cast<size_t>(std::llround(shape.leadSeconds * shape.rate)), 0);
    size_t gap = static_cast<size_t>(std::llround(shape.gapSeconds * shape.rate));
    size_t tone = static_cast<size_t>(std::llround(shape.toneSeconds * shape.rate));
    for (double hz : shape.tonesHz) {
        samples.insert(samples.end(), gap, 0);
        double step = 2 * M_PI * hz / shape.rate;
        // The phase restarts at zero for each tone, so its first sample is 0.
        for (size_t i = 0; i < tone; ++i)
            samples.push_back(static_cast<int16_t>(std::lround(shape.level * kFullScale * std::sin(step * static_cast<double>(i)))));
    }
    return samples;
}

double ToneTrackSeconds(const ToneTrackShape& shape) {
    return shape.leadSeconds + static_cast<double>(shape.tonesHz.size()) * (shape.gapSeconds + shape.toneSeconds);
}

std::optional<double> ToneOnset(const PcmAudio& audio, int channel, double from, double level, double quietSeconds) {
    double loud = level / 4 * kFullScale, quiet = level / 20 * kFullScale;
    size_t quietNeeded = static_cast<size_t>(quietSeconds * audio.rate);
    // The rise from quiet may pass through a few samples near zero (a high tone's first
    // cycles): a loud sample this soon after a long enough quiet stretch is its onset.
    size_t riseFrames = static_cast<size_t>(kLongestRise * audio.rate);
    size_t quietRun = 0;
    // The latest quiet frame that completed or extended a long enough stretch; middling samples
    // restart the count but leave this standing.
    std::optional<size_t> quietEnd;
    for (size_t frame = static_cast<size_t>(std::max(0.0, from * audio.rate)); frame < audio.Frames(); ++frame) {
        double value = std::abs(audio.At(frame, channel));
        if (value < quiet) {
            if (++quietRun >= quietNeeded) quietEnd = frame;
            continue;
        }
        quietRun = 0;
        if (value < loud) continue;
        if (quietEnd && frame - *quietEnd <= riseFrames) return static_cast<double>(frame) / audio.rate;
        // Loud too late after the quiet, at 48 kHz more than 240 frames: a fresh quiet stretch
        // must come first.
        quietEnd.reset();
    }
    return std::nullopt;
}
