/*
 * Each sample outside the clicks is tested in two ways: against the value its two predecessors
 * predict, which shows splices, and for how long the signal has stayed near zero, which shows
 * gaps. Both feed one list in time order, where close breaks merge. UnexplainedBreaks then drops
 * those the microphone already had.
 */
#include "tone_continuity.h"

#include <algorithm>
#include <cmath>

#include "tone_recurrence.h"

namespace {

constexpr double kMergeSeconds = 0.02;
// A splice that moves the tone's phase by 3 degrees leaves a remainder of a twentieth of its
// amplitude; a clean tone's is quantisation and resampling noise, well under that.
constexpr double kRemainderShare = 0.05;
// The tone stays below a fifth of its amplitude for about 4 samples at 1618 Hz and 44.1 kHz.
constexpr double kQuietShare = 0.2;
constexpr double kLongestQuietSeconds = 0.0003;

// Negative times become frame 0, because converting a negative double to size_t is undefined.
size_t FrameAt(double seconds, int rate) { return static_cast<size_t>(std::max(0.0, seconds * rate)); }

std::vector<bool> ClickMask(size_t frames, int rate, const ToneCheck& check) {
    std::vector<FrameSpan> spans;
    // A click at 1.0 s with a span of 0.003 s masks from frame 44055 to 44232 at 44.1 kHz.
    for (double click : check.clicks) spans.push_back({FrameAt(click - 0.001, rate), FrameAt(click + check.clickSpan, rate)});
    return MaskedFrames(frames, spans);
}

// Measured from the last break kept, so times must come in order: of 1.000, 1.015 and 1.030, the
// first and last stay.
void AddBreak(std::vector<double>& breaks, double at) {
    if (breaks.empty() || at - breaks.back() > kMergeSeconds) breaks.push_back(at);
}

}  // namespace

std::vector<double> FindToneBreaks(const PcmAudio& audio, int channel, const ToneCheck& check) {
    std::vector<double> breaks;
    size_t frames = audio.Frames();
    std::vector<bool> masked = ClickMask(frames, audio.rate, check);
    // At least 2, as each step reads the two samples before it.
    size_t first = static_cast<size_t>(std::max(2.0, check.from * audio.rate));
    size_t last = static_cast<size_t>(std::min(static_cast<double>(frames), check.to * audio.rate));
    ToneRecurrence tone(check.toneHz, audio.rate);
    size_t longestQuiet = static_cast<size_t>(kLongestQuietSeconds * audio.rate);
    size_t quietRun = 0;
    for (size_t n = first; n < last; ++n) {
        if (RemainderMasked(masked, n)) {
            quietRun = 0;
            continue;
        }
        double x0 = audio.At(n, channel), x1 = audio.At(n - 1, channel), x2 = audio.At(n - 2, channel);
        quietRun = std::fabs(x0) < kQuietShare * check.toneAmplitude ? quietRun + 1 : 0;
        bool splice = tone.Remainder(x0, x1, x2) > kRemainderShare * check.toneAmplitude;
        // Equality makes a long silence report once, at its 14th quiet sample at 44.1 kHz, where
        // longestQuiet is 13.
        if (splice || quietRun == longestQuiet + 1) AddBreak(breaks, static_cast<double>(n) / audio.rate);
    }
    return breaks;
}

std::vector<double> UnexplainedBreaks(const std::vector<double>& speakerBreaks, const std::vector<double>& microphoneBreaks,
                                      double delay) {
    std::vector<double> unexplained;
    for (double heard : speakerBreaks) {
        // With a delay of 0.040, a speaker break at 2.050 is explained by a microphone break at
        // 2.005, 5 ms off.
        bool explained = std::any_of(microphoneBreaks.begin(), microphoneBreaks.end(),
                                     [&](double source) { return std::fabs(heard - source - delay) <= kMergeSeconds; });
        if (!explained) unexplained.push_back(heard);
    }
    return unexplained;
}
