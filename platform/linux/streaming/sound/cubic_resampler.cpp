/*
 * Reads each output frame off a cubic curve through a window that joins the last three frames of
 * one block to the next, so blocks must come in order.
 */
#include "streaming/sound/cubic_resampler.h"

#include <cstdint>

#include "streaming/sound/sample_values.h"

namespace {

constexpr size_t HISTORY = 3;

}  // namespace

// Three frames of silence stand in for a previous block, so sound comes out two frames late.
template <typename Sample>
CubicResampler<Sample>::CubicResampler(size_t channels) : channels_(channels), window_(HISTORY * channels, 0.0) {}

// Catmull-Rom through the frames at index - 1 to index + 2.
template <typename Sample>
double CubicResampler<Sample>::At(size_t channel, double index) const {
    size_t base = static_cast<size_t>(index);
    double t = index - base;
    double p0 = window_[(base - 1) * channels_ + channel], p1 = window_[base * channels_ + channel];
    double p2 = window_[(base + 1) * channels_ + channel], p3 = window_[(base + 2) * channels_ + channel];
    return p1 + 0.5 * t * (p2 - p0 + t * (2 * p0 - 5 * p1 + 4 * p2 - p3 + t * (3 * (p1 - p2) + p3 - p0)));
}

template <typename Sample>
void CubicResampler<Sample>::Resample(const Sample* in, size_t frames, double step, std::vector<Sample>* out) {
    window_.insert(window_.end(), in, in + frames * channels_);
    size_t available = window_.size() / channels_;
    // The curve reaches two frames past position_, so reading stops before that runs off the
    // window.
    for (; position_ + 2 < available; position_ += step) {
        for (size_t channel = 0; channel < channels_; ++channel) out->push_back(SampleFrom<Sample>(At(channel, position_)));
    }
    // After 240 frames, available is 243 and position_ at least 241; dropping 240 leaves it at
    // least 1, keeping base - 1 valid.
    size_t consumed = available - HISTORY;
    window_.erase(window_.begin(), window_.begin() + consumed * channels_);
    position_ -= consumed;
}

template class CubicResampler<int16_t>;
template class CubicResampler<float>;
