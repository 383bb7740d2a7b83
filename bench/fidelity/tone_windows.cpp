/*
 * Cuts a stretch of recording into windows laid end to end, fits a sine to each, and sums up lists
 * of figures by their extremes and median.
 */
#include "tone_windows.h"

#include <algorithm>
#include <cmath>

#include "sine_fit.h"

namespace {

constexpr double kSearchShare = 0.005;

}  // namespace

std::vector<ToneWindow> MeasureWindows(const PcmAudio& audio, int channel, double from, double to, double toneHz) {
    std::vector<ToneWindow> windows;
    // 2400 samples at 48000 Hz.
    size_t length = static_cast<size_t>(std::llround(kWindowSeconds * audio.rate));
    size_t end = std::min(audio.Frames(), static_cast<size_t>(std::max(0.0, to * audio.rate)));
    std::vector<double> samples(length);
    double omega = 2 * M_PI * toneHz / audio.rate;
    // A last part shorter than a window is dropped, and a range too short for one gives an empty
    // list.
    for (size_t start = static_cast<size_t>(std::max(0.0, from * audio.rate)); start + length <= end; start += length) {
        for (size_t i = 0; i < length; ++i) samples[i] = audio.At(start + i, channel);
        SineFit fit = FitSine(samples.data(), length, omega, kSearchShare);
        windows.push_back({static_cast<double>(start) / audio.rate, fit.SinadDb(), fit.amplitude,
                           fit.omega * audio.rate / (2 * M_PI)});
    }
    return windows;
}

std::optional<Spread> SpreadOf(std::vector<double> values) {
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    // An even count has no middle value, so the two nearest are averaged: 1, 2, 4, 9 gives 3.
    double median = values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    return Spread{values.front(), median, values.back()};
}
