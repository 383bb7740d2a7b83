#include "streaming/sound/band_limited_resampler.h"

#include <cmath>
#include <cstring>

namespace {

// Blackman-Nuttall, 48 taps, its coefficients interpolated (cubic) from 32 phases a sample, for
// 24 frames of delay and about 2 ms of processor time a second of stereo (bench/README.md). At
// any ratio within 100 ppm of one and from any starting point between two frames, a tone at
// -6 dBFS comes out in float at least 138 dB clear of noise and distortion at 12 kHz, 127 dB at
// 17 kHz and 113 dB at 15 kHz of 44.1 kHz; in 16 bits, at least 89 dB, within 3 dB of what 16
// bits hold. Fewer phases fall short where the ratio is furthest from one (63 dB at 17 kHz with
// 4 a sample), and so does quality 2 at 17 kHz in 16 bits (85 dB).
constexpr GstAudioResamplerMethod METHOD = GST_AUDIO_RESAMPLER_METHOD_BLACKMAN_NUTTALL;
constexpr guint QUALITY = 4;
constexpr gint OVERSAMPLE = 32;

// The ratio goes to the library as in / out rates; out stays this, so a change of ratio keeps
// the phase exactly, and times the oversampling it stays within the library's int.
constexpr gint64 RATE_UNITS = 1 << 24;

GstStructure* ResamplerOptions(gint rate) {
    GstStructure* options = gst_structure_new_empty("resampler");
    gst_audio_resampler_options_set_quality(METHOD, QUALITY, rate, rate, options);
    // The interpolated table is built once; a change of rate only moves the step through it.
    gst_structure_set(options, GST_AUDIO_RESAMPLER_OPT_FILTER_MODE, GST_TYPE_AUDIO_RESAMPLER_FILTER_MODE,
                      GST_AUDIO_RESAMPLER_FILTER_MODE_INTERPOLATED, GST_AUDIO_RESAMPLER_OPT_FILTER_INTERPOLATION,
                      GST_TYPE_AUDIO_RESAMPLER_FILTER_INTERPOLATION, GST_AUDIO_RESAMPLER_FILTER_INTERPOLATION_CUBIC,
                      GST_AUDIO_RESAMPLER_OPT_FILTER_OVERSAMPLE, G_TYPE_INT, OVERSAMPLE,
                      // Else each change of rate may round the phase by up to a tenth of a sample.
                      GST_AUDIO_RESAMPLER_OPT_MAX_PHASE_ERROR, G_TYPE_DOUBLE, 0.0, nullptr);
    return options;
}

// The same sound as info, in float; the converter rounds without dither on its way back.
GstAudioConverter* Converter(const GstAudioInfo& from, const GstAudioInfo& to) {
    GstStructure* config = gst_structure_new(
        "converter", GST_AUDIO_CONVERTER_OPT_DITHER_METHOD, GST_TYPE_AUDIO_DITHER_METHOD, GST_AUDIO_DITHER_NONE,
        GST_AUDIO_CONVERTER_OPT_NOISE_SHAPING_METHOD, GST_TYPE_AUDIO_NOISE_SHAPING_METHOD,
        GST_AUDIO_NOISE_SHAPING_NONE, nullptr);
    return gst_audio_converter_new(GST_AUDIO_CONVERTER_FLAG_NONE, const_cast<GstAudioInfo*>(&from),
                                   const_cast<GstAudioInfo*>(&to), config);
}

}  // namespace

BandLimitedResampler::BandLimitedResampler(const GstAudioInfo& info, GstAudioConverter* toFloat,
                                           GstAudioConverter* fromFloat, GstAudioResampler* resampler)
    : info_(info), toFloat_(toFloat), fromFloat_(fromFloat), resampler_(resampler) {}

std::unique_ptr<BandLimitedResampler> BandLimitedResampler::Create(const GstAudioInfo& info) {
    if (!info.finfo || GST_AUDIO_INFO_FORMAT(&info) == GST_AUDIO_FORMAT_UNKNOWN ||
        GST_AUDIO_INFO_LAYOUT(&info) != GST_AUDIO_LAYOUT_INTERLEAVED || GST_AUDIO_INFO_CHANNELS(&info) < 1 ||
        GST_AUDIO_INFO_RATE(&info) < 1) {
        return nullptr;
    }
    // Only the sample format differs, so that the converters never mix the channels.
    GstAudioInfo floats = info;
    floats.finfo = gst_audio_format_get_info(GST_AUDIO_FORMAT_F32);
    floats.bpf = GST_AUDIO_INFO_CHANNELS(&info) * static_cast<gint>(sizeof(float));
    GstAudioConverterHolder toFloat, fromFloat;
    if (GST_AUDIO_INFO_FORMAT(&info) != GST_AUDIO_FORMAT_F32) {
        toFloat.reset(Converter(info, floats));
        fromFloat.reset(Converter(floats, info));
        if (!toFloat || !fromFloat) return nullptr;
    }
    GstStructureHolder options(ResamplerOptions(GST_AUDIO_INFO_RATE(&info)));
    // Built a little on the side of more frames out, where the filter is not narrowed.
    GstAudioResampler* resampler =
        gst_audio_resampler_new(METHOD, GST_AUDIO_RESAMPLER_FLAG_VARIABLE_RATE, GST_AUDIO_FORMAT_F32,
                                GST_AUDIO_INFO_CHANNELS(&info), RATE_UNITS - 1, RATE_UNITS, options.get());
    if (!resampler) return nullptr;
    return std::unique_ptr<BandLimitedResampler>(
        new BandLimitedResampler(info, toFloat.release(), fromFloat.release(), resampler));
}

void BandLimitedResampler::ToFloat(const void* in, size_t frames, std::vector<float>* samples) {
    size_t before = samples->size(), count = frames * GST_AUDIO_INFO_CHANNELS(&info_);
    samples->resize(before + count);
    if (!toFloat_) {
        std::memcpy(samples->data() + before, in, count * sizeof(float));
        return;
    }
    gpointer inPlanes[] = {const_cast<void*>(in)};
    gpointer outPlanes[] = {samples->data() + before};
    gst_audio_converter_samples(toFloat_.get(), GST_AUDIO_CONVERTER_FLAG_NONE, inPlanes, frames, outPlanes, frames);
}

void BandLimitedResampler::Resample(const float* in, size_t frames, double step, std::vector<guint8>* out) {
    gint64 inRate = std::llround(RATE_UNITS * step);
    // At equal rates the library copies samples without its filter, at another delay.
    if (inRate == RATE_UNITS) ++inRate;
    gst_audio_resampler_update(resampler_.get(), static_cast<gint>(inRate), static_cast<gint>(RATE_UNITS), nullptr);
    size_t outFrames = gst_audio_resampler_get_out_frames(resampler_.get(), frames);
    resampled_.resize(outFrames * GST_AUDIO_INFO_CHANNELS(&info_));
    gpointer inPlanes[] = {const_cast<float*>(in)};
    gpointer resampledPlanes[] = {resampled_.data()};
    gst_audio_resampler_resample(resampler_.get(), inPlanes, frames, resampledPlanes, outFrames);
    size_t start = out->size();
    out->resize(start + outFrames * GST_AUDIO_INFO_BPF(&info_));
    if (!fromFloat_) {
        std::memcpy(out->data() + start, resampled_.data(), resampled_.size() * sizeof(float));
        return;
    }
    gpointer outPlanes[] = {out->data() + start};
    gst_audio_converter_samples(fromFloat_.get(), GST_AUDIO_CONVERTER_FLAG_NONE, resampledPlanes, outFrames,
                                outPlanes, outFrames);
}

size_t BandLimitedResampler::DelayFrames() const { return gst_audio_resampler_get_max_latency(resampler_.get()); }
