// A resampler for ratios close to one that change from block to block, between frames of
// interleaved samples.
#pragma once

#include <cstddef>
#include <vector>

template <typename Sample>
class CubicResampler {
public:
    explicit CubicResampler(size_t channels);

    // Appends to *out the frames read from in at every step input frames (step near 1: above
    // it, fewer frames come out than went in). Each frame comes from the four around it.
    void Resample(const Sample* in, size_t frames, double step, std::vector<Sample>* out);

private:
    double At(size_t channel, double index) const;

    size_t channels_;
    std::vector<double> window_;  // the last three frames of the previous block, then this one
    double position_ = 1;         // where the next frame is read, in frames of window_
};
