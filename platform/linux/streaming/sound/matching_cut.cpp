#include "streaming/sound/matching_cut.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "streaming/sound/sample_values.h"

namespace {

// How alike the sound after a cut must be to the sound it replaces (1 is the same shape).
constexpr double LEAST_LIKENESS = 0.95;
// Of the joins that match about as well as the best, the longest cut is taken.
constexpr double LIKENESS_SPARED_FOR_LENGTH = 0.005;
// Sound below this share of full scale (60 dB down) may be cut anywhere.
constexpr double QUIET = 1e-3;

template <typename Sample>
constexpr double FullScale() {
    if constexpr (std::is_integral_v<Sample>) {
        return 32768.0;
    } else {
        return 1.0;
    }
}

// How alike the fade's length of sound at the block's start is to the same length cut frames
// on: their correlation, or 1 when both are quiet.
template <typename Sample>
double Likeness(const Sample* in, size_t samples, size_t cutSamples) {
    double across = 0, before = 0, after = 0;
    for (size_t index = 0; index < samples; ++index) {
        double first = in[index], second = in[cutSamples + index];
        across += first * second;
        before += first * first;
        after += second * second;
    }
    double quietPower = samples * std::pow(QUIET * FullScale<Sample>(), 2);
    if (before < quietPower && after < quietPower) return 1;
    if (before == 0 || after == 0) return 0;
    return across / std::sqrt(before * after);
}

template <typename Sample>
size_t BestCut(const Sample* in, size_t channels, size_t fadeFrames, size_t longest) {
    std::vector<double> likeness(longest + 1, 0);
    double best = 0;
    for (size_t cut = fadeFrames; cut <= longest; ++cut) {
        likeness[cut] = Likeness(in, fadeFrames * channels, cut * channels);
        best = std::max(best, likeness[cut]);
    }
    if (best < LEAST_LIKENESS) return 0;
    size_t cut = longest;
    while (likeness[cut] < best - LIKENESS_SPARED_FOR_LENGTH) --cut;
    return cut;
}

}  // namespace

template <typename Sample>
size_t CutWhereSoundMatches(const Sample* in, size_t frames, size_t channels, size_t fadeFrames, size_t mostFrames,
                            std::vector<Sample>* out) {
    size_t longest = frames > fadeFrames ? std::min(mostFrames, frames - fadeFrames) : 0;
    size_t cut = fadeFrames > 0 && longest >= fadeFrames ? BestCut(in, channels, fadeFrames, longest) : 0;
    if (cut == 0) {
        out->insert(out->end(), in, in + frames * channels);
        return 0;
    }
    for (size_t frame = 0; frame < fadeFrames; ++frame) {
        double share = (frame + 0.5) / fadeFrames;
        for (size_t channel = 0; channel < channels; ++channel) {
            size_t index = frame * channels + channel;
            double from = in[index], to = in[index + cut * channels];
            out->push_back(SampleFrom<Sample>(from + share * (to - from)));
        }
    }
    out->insert(out->end(), in + (cut + fadeFrames) * channels, in + frames * channels);
    return cut;
}

template size_t CutWhereSoundMatches<int16_t>(const int16_t*, size_t, size_t, size_t, size_t, std::vector<int16_t>*);
template size_t CutWhereSoundMatches<float>(const float*, size_t, size_t, size_t, size_t, std::vector<float>*);
