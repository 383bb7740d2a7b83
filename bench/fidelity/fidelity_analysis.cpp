/*
 * Finds where each tone begins on the two channels of a recording and measures it in windows,
 * taking the microphone as the reference for the speakers. For a whole track it first locates the
 * onsets, then derives the usual delay from them, and then judges each tone over the span where it
 * should be steady. For a single start it looks for the first loud sample after the start and
 * rates the windows that follow. Tones and starts that were not heard keep empty figures instead
 * of zeros.
 */
#include "fidelity_analysis.h"

#include <cmath>
#include <cstdlib>

#include "click_track.h"

namespace {

// Channel numbers in the recording. They have to match the order in which the sources are given to
// the recording: microphone first, speakers second.
constexpr int kMicrophone = 0;
constexpr int kSpeakers = 1;
// A tone's onset at the speakers is followed by what the tool does with a step; the windows
// start once that has passed.
constexpr double kSettleSeconds = 0.1;
// Windows end this much before the tone does, so that its end is not measured as distortion.
constexpr double kEndMargin = 0.02;
constexpr double kQuietBeforeOnset = 0.05;
constexpr double kAfterFirstSound = 0.05;
// The recording's clock can put the speakers' last sound of a start up to 15 ms ahead of the
// moment the tool was told to stop: the windows end this much before it.
constexpr double kBeforeStop = 0.03;

// The median of the values, or the second argument when SpreadOf gives nothing for them.
double Median(std::vector<double> values, double otherwise) {
    std::optional<Spread> spread = SpreadOf(std::move(values));
    return spread ? spread->median : otherwise;
}

struct Reference {
    double amplitude = 0;
    double hz = 0;
};

// Measures the tone as it reached the microphone. When no window fits in the span, the nominal
// level and pitch stand in, so that Judge has an amplitude and a pitch to divide by.
Reference InputOf(const PcmAudio& audio, double from, double to, double hz, double level) {
    std::vector<double> amplitudes, pitches;
    for (const ToneWindow& window : MeasureWindows(audio, kMicrophone, from, to, hz)) {
        amplitudes.push_back(window.amplitude);
        pitches.push_back(window.hz);
    }
    return {Median(amplitudes, level * kFullScale), Median(pitches, hz)};
}

ToneFigures Judge(std::vector<ToneWindow> windows, const Reference& input, double hz, double pitchFrom) {
    ToneFigures tone;
    tone.hz = hz;
    std::vector<double> sinad, level, pitch;
    for (const ToneWindow& window : windows) {
        sinad.push_back(window.sinadDb);
        // Half the microphone's amplitude gives about -6 dB, equal amplitudes give 0.
        level.push_back(20 * std::log10(window.amplitude / input.amplitude));
        // Pitch is a deviation in parts per million: 1000.01 Hz against 1000 Hz is 10. Windows
        // before pitchFrom still count for level and sinad.
        if (window.seconds >= pitchFrom) pitch.push_back((window.hz / input.hz - 1) * 1e6);
    }
    tone.windows = std::move(windows);
    tone.sinadDb = SpreadOf(sinad);
    tone.levelDb = SpreadOf(level);
    tone.pitchPpm = SpreadOf(pitch);
    return tone;
}

}  // namespace

std::vector<ToneFigures> AnalyseTones(const PcmAudio& audio, const SteadyInput& input) {
    const ToneTrackShape& track = input.track;
    std::vector<ToneFigures> tones;
    // The later tones are placed from this one onset; without it the loop below does not run and
    // each tone gets an empty entry.
    std::optional<double> firstAtMicrophone = ToneOnset(audio, kMicrophone, 0, track.level, kQuietBeforeOnset);
    std::vector<double> starts;
    std::vector<std::optional<double>> heard;
    std::vector<double> delays;
    for (size_t k = 0; firstAtMicrophone && k < track.tonesHz.size(); ++k) {
        // With a 1 s gap and 5 s tones, the third tone (k = 2) starts 12 s after the first.
        double start = *firstAtMicrophone + static_cast<double>(k) * (track.gapSeconds + track.toneSeconds);
        starts.push_back(start);
        // The search starts half a gap early, in the silence between two tones at the microphone.
        heard.push_back(ToneOnset(audio, kSpeakers, start - track.gapSeconds / 2, track.level, kQuietBeforeOnset));
        // The first tone may reach the speakers only once the tool has started.
        if (k > 0 && heard.back() && *heard.back() < start + track.gapSeconds) delays.push_back(*heard.back() - start);
    }
    // The median keeps one odd onset from shifting the end of each tone's span.
    double delay = Median(delays, 0);
    for (size_t k = 0; k < track.tonesHz.size(); ++k) {
        double hz = track.tonesHz[k];
        // A sound that starts after the tone has ended at the microphone does not belong to it, so
        // the tone counts as not heard.
        if (k >= starts.size() || !heard[k] || *heard[k] > starts[k] + track.toneSeconds) {
            tones.push_back(ToneFigures{hz, {}, {}, {}, {}});
            continue;
        }
        Reference reference = InputOf(audio, starts[k] + kSettleSeconds, starts[k] + track.toneSeconds - kEndMargin,
                                      hz, track.level);
        // The end is reckoned from the microphone's start plus the usual delay, not from the onset
        // heard: a first tone that lost its beginning while the tool started still ends at the
        // usual time, and counting a full tone from its late onset would run into the silence
        // after it.
        std::vector<ToneWindow> windows = MeasureWindows(audio, kSpeakers, *heard[k] + kSettleSeconds,
                                                         starts[k] + delay + track.toneSeconds - kEndMargin, hz);
        tones.push_back(Judge(std::move(windows), reference, hz, input.toolStart + kPitchAfterStart));
    }
    return tones;
}

StartFigures AnalyseStart(const PcmAudio& audio, double start, double stop, double toneHz, double level) {
    StartFigures figures;
    // A quarter of the tone's amplitude: at level 0.5 that is an eighth of full scale.
    double loud = level / 4 * kFullScale;
    std::vector<ToneWindow> before = MeasureWindows(audio, kMicrophone, start - kWindowSeconds, start, toneHz);
    figures.toneBefore = !before.empty() && before.front().amplitude >= level / 2 * kFullScale;
    // Negative times are clamped before the cast, since a negative double has no defined value as
    // size_t.
    size_t first = static_cast<size_t>(std::max(0.0, start * audio.rate));
    size_t last = std::min(audio.Frames(), static_cast<size_t>(std::max(0.0, stop * audio.rate)));
    for (size_t frame = first; frame < last; ++frame) {
        if (std::abs(audio.At(frame, kSpeakers)) < loud) continue;
        figures.firstSound = static_cast<double>(frame) / audio.rate - start;
        break;
    }
    // With no sound heard there are no windows to rate, and the count stays 0.
    if (!figures.firstSound) return figures;
    for (const ToneWindow& window :
         MeasureWindows(audio, kSpeakers, start + *figures.firstSound + kAfterFirstSound, stop - kBeforeStop, toneHz)) {
        ++figures.windows;
        // A window at exactly the limit passes.
        if (window.sinadDb < kStartLimitDb) ++figures.below;
        if (!figures.worstSinadDb || window.sinadDb < *figures.worstSinadDb) figures.worstSinadDb = window.sinadDb;
    }
    return figures;
}
