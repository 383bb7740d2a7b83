// A resampler for ratios close to one that change from block to block, for sound in any
// interleaved format: GStreamer's windowed-sinc resampler, worked in 32-bit float.
#pragma once

#include <gst/audio/audio.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "gst/gst_holders.h"

class BandLimitedResampler {
public:
    // None for sound the library cannot take (not interleaved raw sound).
    static std::unique_ptr<BandLimitedResampler> Create(const GstAudioInfo& info);

    // Appends to *samples the frames at in, in the stream's format, as interleaved floats.
    void ToFloat(const void* in, size_t frames, std::vector<float>* samples);
    // Appends to *out, in the stream's format, the float frames read at every step input
    // frames (step near 1: above it, fewer frames come out than went in).
    void Resample(const float* in, size_t frames, double step, std::vector<guint8>* out);
    // The frames it holds back to filter them: the delay it adds.
    size_t DelayFrames() const;

private:
    BandLimitedResampler(const GstAudioInfo& info, GstAudioConverter* toFloat, GstAudioConverter* fromFloat,
                         GstAudioResampler* resampler);

    GstAudioInfo info_;
    // None where the stream's sound is float already.
    GstAudioConverterHolder toFloat_;
    GstAudioConverterHolder fromFloat_;
    GstAudioResamplerHolder resampler_;
    std::vector<float> resampled_;
};
