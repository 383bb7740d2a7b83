#include "recording_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "click_onsets.h"
#include "tone_continuity.h"

namespace {

constexpr int kMicrophone = 0;
constexpr int kSpeakers = 1;
// The tone never stays this long below the click threshold, so a click rises out of quiet.
constexpr double kQuietBeforeClick = 0.05;
// How far after the last click the tone is checked.
constexpr double kToneMargin = 0.3;
// The check begins this soon after the first sound at the speakers, past the sound's own
// onset: a tool that stumbles as it starts shows it there.
constexpr double kAfterStart = 0.001;

std::vector<double> ClickTimes(const PcmAudio& audio, int channel, const ClickTrackShape& shape) {
    int threshold = static_cast<int>(shape.clickLevel / 2 * kFullScale);
    std::vector<double> times;
    for (double frame : FindClickOnsets(audio, channel, threshold, static_cast<size_t>(kQuietBeforeClick * audio.rate)))
        times.push_back(frame / audio.rate);
    return times;
}

std::optional<double> FirstSoundTime(const PcmAudio& audio, int channel, const ClickTrackShape& shape) {
    int threshold = static_cast<int>(shape.toneLevel / 2 * kFullScale);
    for (size_t frame = 0; frame < audio.Frames(); ++frame)
        if (std::abs(audio.At(frame, channel)) >= threshold) return static_cast<double>(frame) / audio.rate;
    return std::nullopt;
}

std::vector<double> Breaks(const PcmAudio& audio, int channel, const ClickTrackShape& shape, double from, double to,
                           std::vector<double> clicks) {
    ToneCheck check;
    check.toneHz = shape.toneHz;
    check.toneAmplitude = shape.toneLevel * kFullScale;
    check.from = from;
    check.to = to;
    check.clicks = std::move(clicks);
    check.clickSpan = shape.clickLengthSeconds + 0.002;
    return FindToneBreaks(audio, channel, check);
}

}  // namespace

RecordingFigures AnalyseRecording(const PcmAudio& audio, const AnalysisInput& input) {
    RecordingFigures figures;
    std::vector<double> heard = ClickTimes(audio, kMicrophone, input.shape);
    std::vector<double> played = ClickTimes(audio, kSpeakers, input.shape);
    std::optional<double> microphoneSound = FirstSoundTime(audio, kMicrophone, input.shape);
    std::optional<double> speakerSound = FirstSoundTime(audio, kSpeakers, input.shape);
    figures.clicksHeard = heard.size();
    MatchLimits limits;
    limits.recordingEnd = static_cast<double>(audio.Frames()) / audio.rate;
    figures.pairing = PairClicks(heard, played, limits);
    std::vector<double> delays = figures.pairing.Delays();
    if (!delays.empty() && speakerSound) {
        figures.latency = Summarise(delays);
        double delay = figures.latency->median;
        // From the first sound on: silence before it is no break (a tool that starts late
        // loses clicks), a stumble right after it is.
        double from = *speakerSound + kAfterStart;
        double to = heard[figures.pairing.delays.size() - 1] + delay + kToneMargin;
        std::vector<double> atSpeakers = Breaks(audio, kSpeakers, input.shape, from, to, played);
        std::vector<double> atMicrophone = Breaks(audio, kMicrophone, input.shape, from - delay, to - delay, heard);
        figures.microphoneBreaks = static_cast<int>(atMicrophone.size());
        figures.breaks = static_cast<int>(UnexplainedBreaks(atSpeakers, atMicrophone, delay).size());
    }
    if (input.toolStart && microphoneSound && speakerSound) {
        double soundAvailable = std::max(*input.toolStart, input.firstFrameTime + *microphoneSound);
        figures.firstSound = input.firstFrameTime + *speakerSound - soundAvailable;
    }
    return figures;
}
