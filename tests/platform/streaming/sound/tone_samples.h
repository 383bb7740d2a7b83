// Tones to feed the sound-shaping parts of the layer, and a check that one came out whole.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tone_samples {

constexpr double PI = 3.14159265358979323846;

// Mono 16-bit samples of a sine.
inline std::vector<int16_t> Tone(size_t frames, double cyclesPerFrame, double amplitude) {
    std::vector<int16_t> samples;
    for (size_t index = 0; index < frames; ++index) {
        samples.push_back(static_cast<int16_t>(std::lround(amplitude * std::sin(2 * PI * cyclesPerFrame * index))));
    }
    return samples;
}

// How far a sample strays from what a clean tone predicts from the two before it.
template <typename Sample>
double MostStray(const std::vector<Sample>& samples, double cyclesPerFrame, size_t from) {
    double twiceCosine = 2 * std::cos(2 * PI * cyclesPerFrame);
    double most = 0;
    for (size_t index = std::max<size_t>(from, 2); index < samples.size(); ++index) {
        double predicted = twiceCosine * samples[index - 1] - samples[index - 2];
        most = std::max(most, std::fabs(samples[index] - predicted));
    }
    return most;
}

}  // namespace tone_samples
