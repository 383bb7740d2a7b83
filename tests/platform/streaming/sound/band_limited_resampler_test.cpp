#include "streaming/sound/band_limited_resampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "gst/gst_holders.h"
#include "tone_samples.h"

namespace {

using tone_samples::PI;

constexpr double NEAR_ONE = 1 + 1e-5;

GstAudioInfo InfoFor(GstAudioFormat format, gint rate, gint channels) {
    GstAudioInfo info;
    gst_audio_info_set_format(&info, format, rate, channels, nullptr);
    return info;
}

// Between interleaved doubles and a format's own bytes, by the library's plain conversion.
std::vector<guint8> Convert(const GstAudioInfo& from, const GstAudioInfo& to, const void* in, size_t frames) {
    GstAudioConverterHolder converter(gst_audio_converter_new(
        GST_AUDIO_CONVERTER_FLAG_NONE, const_cast<GstAudioInfo*>(&from), const_cast<GstAudioInfo*>(&to),
        gst_structure_new("test", GST_AUDIO_CONVERTER_OPT_DITHER_METHOD, GST_TYPE_AUDIO_DITHER_METHOD,
                          GST_AUDIO_DITHER_NONE, nullptr)));
    std::vector<guint8> out(frames * GST_AUDIO_INFO_BPF(&to));
    gpointer inPlanes[] = {const_cast<void*>(in)};
    gpointer outPlanes[] = {out.data()};
    gst_audio_converter_samples(converter.get(), GST_AUDIO_CONVERTER_FLAG_NONE, inPlanes, frames, outPlanes, frames);
    return out;
}

// Sound of the given format through the resampler in 5 ms blocks, each at its step in turn;
// in and out as interleaved doubles.
std::vector<double> Through(const GstAudioInfo& info, const std::vector<double>& in, const std::vector<double>& steps) {
    GstAudioInfo doubles = InfoFor(GST_AUDIO_FORMAT_F64, GST_AUDIO_INFO_RATE(&info), GST_AUDIO_INFO_CHANNELS(&info));
    size_t channels = static_cast<size_t>(GST_AUDIO_INFO_CHANNELS(&info));
    size_t frames = in.size() / channels;
    std::vector<guint8> sound = Convert(doubles, info, in.data(), frames);
    std::unique_ptr<BandLimitedResampler> resampler = BandLimitedResampler::Create(info);
    EXPECT_TRUE(resampler);
    if (!resampler) return {};
    size_t block = static_cast<size_t>(GST_AUDIO_INFO_RATE(&info) / 200);
    std::vector<float> samples;
    std::vector<guint8> out;
    for (size_t start = 0, turn = 0; start < frames; start += block, ++turn) {
        size_t length = std::min(block, frames - start);
        samples.clear();
        resampler->ToFloat(sound.data() + start * GST_AUDIO_INFO_BPF(&info), length, &samples);
        resampler->Resample(samples.data(), length, steps[turn % steps.size()], &out);
    }
    size_t outFrames = out.size() / GST_AUDIO_INFO_BPF(&info);
    std::vector<guint8> back = Convert(info, doubles, out.data(), outFrames);
    const double* values = reinterpret_cast<const double*>(back.data());
    return std::vector<double>(values, values + outFrames * channels);
}

// A stereo tone at half of full scale (-6 dBFS), its channels opposite.
std::vector<double> StereoTone(double frequency, double rate, double seconds) {
    std::vector<double> samples;
    for (size_t frame = 0; frame < static_cast<size_t>(rate * seconds); ++frame) {
        double value = 0.5 * std::sin(2 * PI * frequency * frame / rate);
        samples.insert(samples.end(), {value, -value});
    }
    return samples;
}

// How far the tone stands above all else in the window (dB): a sine fitted by its amplitude,
// phase, offset and frequency, the rest taken for noise and distortion.
double Sinad(const std::vector<double>& y, double radiansPerFrame) {
    double w = radiansPerFrame, a = 0, b = 0, c = 0;
    for (int round = 0; round < 6; ++round) {
        int unknowns = round == 0 ? 3 : 4;
        double m[4][5] = {};
        for (size_t i = 0; i < y.size(); ++i) {
            double t = static_cast<double>(i) - y.size() / 2.0;
            double g[4] = {std::cos(w * t), std::sin(w * t), 1, t * (-a * std::sin(w * t) + b * std::cos(w * t))};
            for (int row = 0; row < unknowns; ++row) {
                for (int col = 0; col < unknowns; ++col) m[row][col] += g[row] * g[col];
                m[row][unknowns] += g[row] * y[i];
            }
        }
        for (int pivot = 0; pivot < unknowns; ++pivot) {
            for (int row = 0; row < unknowns; ++row) {
                if (row == pivot) continue;
                double factor = m[row][pivot] / m[pivot][pivot];
                for (int col = pivot; col <= unknowns; ++col) m[row][col] -= factor * m[pivot][col];
            }
        }
        a = m[0][unknowns] / m[0][0];
        b = m[1][unknowns] / m[1][1];
        c = m[2][unknowns] / m[2][2];
        if (unknowns == 4) w += m[3][unknowns] / m[3][3];
    }
    double signal = 0, rest = 0;
    for (size_t i = 0; i < y.size(); ++i) {
        double t = static_cast<double>(i) - y.size() / 2.0;
        double fitted = a * std::cos(w * t) + b * std::sin(w * t);
        signal += fitted * fitted;
        rest += std::pow(y[i] - fitted - c, 2);
    }
    return 10 * std::log10(signal / rest);
}

// The worst 50 ms window of the left channel, from the first tenth of a second on.
double WorstSinad(const std::vector<double>& stereo, double frequency, double rate) {
    size_t window = static_cast<size_t>(rate / 20);
    double worst = 1000;
    for (size_t start = static_cast<size_t>(rate / 10); (start + window) * 2 <= stereo.size(); start += window) {
        std::vector<double> left;
        for (size_t frame = start; frame < start + window; ++frame) left.push_back(stereo[frame * 2]);
        worst = std::min(worst, Sinad(left, 2 * PI * frequency / rate / NEAR_ONE));
    }
    return worst;
}

// Every format the devices may agree on is followed, and a tone through it at a ratio near
// one stays clear of noise and distortion up to what the format itself can hold.
TEST(BandLimitedResamplerTest, ATonePassesCleanInEveryFormat) {
    struct Case {
        GstAudioFormat format;
        double leastDb;
    } cases[] = {
        {GST_AUDIO_FORMAT_S16LE, 85},    {GST_AUDIO_FORMAT_S16BE, 85},    {GST_AUDIO_FORMAT_S24LE, 100},
        {GST_AUDIO_FORMAT_S24_32LE, 100}, {GST_AUDIO_FORMAT_S32LE, 100}, {GST_AUDIO_FORMAT_F32LE, 100},
        {GST_AUDIO_FORMAT_F64LE, 100},   {GST_AUDIO_FORMAT_U8, 38},
    };
    struct Tone {
        double rate;
        double frequency;
    } tones[] = {{48000, 1000}, {48000, 5000}, {48000, 12000}, {48000, 17000}, {44100, 15000}};
    for (const Case& c : cases) {
        for (const Tone& tone : tones) {
            GstAudioInfo info = InfoFor(c.format, static_cast<gint>(tone.rate), 2);
            std::vector<double> out = Through(info, StereoTone(tone.frequency, tone.rate, 0.6), {NEAR_ONE});
            EXPECT_GT(WorstSinad(out, tone.frequency, tone.rate), c.leastDb)
                << gst_audio_format_to_string(c.format) << ", " << tone.frequency << " Hz at " << tone.rate;
        }
    }
}

// A treble tone stays clear at any ratio within 100 ppm of one and wherever between two input
// frames the reading starts: near one the reading point hardly moves within a tone, so each
// ratio is tried from 32 starting points across a frame. The first 5 ms block, at a step a
// little above the ratio, sets that point; a 50 ms window from then on past the filter's delay
// is measured. In float it is the filter alone; in 16 bits, rounded on the way in and out as
// the devices' sound is, it is the filter within what 16 bits hold (about 92 dB).
TEST(BandLimitedResamplerTest, TrebleStaysCleanAtEveryRatioNearOneAndEveryStartingPoint) {
    struct Case {
        GstAudioFormat format;
        double leastDb;
    } cases[] = {{GST_AUDIO_FORMAT_F32, 105}, {GST_AUDIO_FORMAT_S16LE, 88}};
    struct Tone {
        double rate;
        double frequency;
    } tones[] = {{48000, 12000}, {48000, 17000}, {44100, 15000}};
    const double ppms[] = {-100, -30, -7, -1, 0, 1, 7, 30, 100};
    const int startingPoints = 32;
    for (const Case& c : cases) {
        for (const Tone& tone : tones) {
            GstAudioInfo info = InfoFor(c.format, static_cast<gint>(tone.rate), 2);
            size_t block = static_cast<size_t>(tone.rate / 200), window = static_cast<size_t>(tone.rate / 20);
            size_t from = block + BandLimitedResampler::Create(info)->DelayFrames();
            std::vector<double> in = StereoTone(tone.frequency, tone.rate, 0.08);
            for (double ppm : ppms) {
                double ratio = 1 + ppm * 1e-6;
                for (int point = 0; point < startingPoints; ++point) {
                    std::vector<double> steps(in.size() / 2 / block + 1, ratio);
                    steps[0] += static_cast<double>(point) / startingPoints / block;
                    std::vector<double> out = Through(info, in, steps);
                    ASSERT_GE(out.size(), (from + window) * 2);
                    std::vector<double> left;
                    for (size_t frame = from; frame < from + window; ++frame) left.push_back(out[frame * 2]);
                    EXPECT_GT(Sinad(left, 2 * PI * tone.frequency / tone.rate / ratio), c.leastDb)
                        << gst_audio_format_to_string(c.format) << ", " << tone.frequency << " Hz at " << tone.rate
                        << ", " << ppm << " ppm, from " << point << "/" << startingPoints << " of a frame";
                }
            }
        }
    }
}

// A ratio that changes from block to block leaves the tone whole: no sample out of its sine,
// across every block's edge.
TEST(BandLimitedResamplerTest, StepsChangingFromBlockToBlockKeepTheToneWhole) {
    const double rate = 48000, frequency = 1511.3;
    GstAudioInfo info = InfoFor(GST_AUDIO_FORMAT_F32, static_cast<gint>(rate), 2);
    struct Case {
        std::vector<double> steps;
    } cases[] = {{{1.0}}, {{1.002}}, {{0.998}}, {{1.002, 0.998}}, {{1.0, 1.002, 0.998, 1.00001}}};
    for (const Case& c : cases) {
        std::vector<double> stereo = Through(info, StereoTone(frequency, rate, 0.5), c.steps);
        std::vector<double> left;
        for (size_t index = 0; index < stereo.size(); index += 2) left.push_back(stereo[index]);
        // A 0.2 % change of pitch strays by under 1e-4 against the nominal tone; a dropped or
        // repeated sample by about 0.1.
        EXPECT_LT(tone_samples::MostStray(left, frequency / rate, 100), 1e-3) << "first step " << c.steps[0];
    }
}

// What comes out follows the step, less the few frames the filter holds back: under a
// millisecond of delay.
TEST(BandLimitedResamplerTest, FramesOutFollowTheStepLessASmallDelay) {
    const double rate = 48000;
    GstAudioInfo info = InfoFor(GST_AUDIO_FORMAT_S16LE, static_cast<gint>(rate), 2);
    ASSERT_LT(BandLimitedResampler::Create(info)->DelayFrames(), rate / 1000);
    for (double step : {1.0, 1.002, 0.998, NEAR_ONE}) {
        std::vector<double> in(2 * static_cast<size_t>(rate), 0.0);
        size_t delay = BandLimitedResampler::Create(info)->DelayFrames();
        std::vector<double> out = Through(info, in, {step});
        EXPECT_NEAR(out.size() / 2.0, in.size() / 2.0 / step - delay, 2) << "step " << step;
    }
}

// Full-scale sound that the filter overshoots is held at full scale instead of wrapping to
// the other sign.
TEST(BandLimitedResamplerTest, OvershootBeyondFullScaleIsHeldAtFullScale) {
    const double rate = 48000;
    GstAudioInfo info = InfoFor(GST_AUDIO_FORMAT_S16LE, static_cast<gint>(rate), 2);
    std::vector<double> in;
    for (size_t frame = 0; frame < 4800; ++frame) {
        double value = (frame / 24) % 2 ? 1.0 : -1.0;
        in.insert(in.end(), {value, value});
    }
    std::vector<double> out = Through(info, in, {NEAR_ONE});
    ASSERT_FALSE(out.empty());
    for (size_t index = 2; index < out.size(); index += 2) {
        ASSERT_FALSE(out[index - 2] > 0.9 && out[index] < -0.9) << "wrapped at " << index / 2;
        ASSERT_FALSE(out[index - 2] < -0.9 && out[index] > 0.9) << "wrapped at " << index / 2;
    }
}

TEST(BandLimitedResamplerTest, ChannelsAreResampledApart) {
    const double rate = 48000, frequency = 1000;
    GstAudioInfo info = InfoFor(GST_AUDIO_FORMAT_F32, static_cast<gint>(rate), 2);
    std::vector<double> in;
    for (size_t frame = 0; frame < 9600; ++frame) in.insert(in.end(), {0.5 * std::sin(2 * PI * frequency * frame / rate), 0.25});
    std::vector<double> out = Through(info, in, {1.001});
    ASSERT_GT(out.size(), 4000u);
    for (size_t index = 200; index < out.size() / 2; ++index) ASSERT_NEAR(out[index * 2 + 1], 0.25, 1e-4) << index;
}

TEST(BandLimitedResamplerTest, SoundThatIsNotInterleavedIsNotTaken) {
    GstAudioInfo info = InfoFor(GST_AUDIO_FORMAT_F32, 48000, 2);
    GST_AUDIO_INFO_LAYOUT(&info) = GST_AUDIO_LAYOUT_NON_INTERLEAVED;
    EXPECT_FALSE(BandLimitedResampler::Create(info));
}

}  // namespace
