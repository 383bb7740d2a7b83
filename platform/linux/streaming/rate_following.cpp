#include "streaming/rate_following.h"

#include <gst/audio/audio.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "gst/debug_category.h"
#include "gst/gst_holders.h"
#include "streaming/sound/cubic_resampler.h"
#include "streaming/sound/matching_cut.h"

HeldSoundFollower::HeldSoundFollower(const RateFollowingSettings& settings)
    : settings_(settings), heldMs_(settings.heldMs), lastHeldMs_(settings.heldMs) {}

void HeldSoundFollower::Restart() { heldMs_ = lastHeldMs_ = settings_.heldMs; }

double HeldSoundFollower::Step(double heldMs) {
    lastHeldMs_ = heldMs;
    heldMs_ += settings_.smoothingPerBlock * (heldMs - heldMs_);
    double change = settings_.changePerMs * (heldMs_ - settings_.heldMs);
    return 1 + std::clamp(change, -settings_.mostChange, settings_.mostChange);
}

double HeldSoundFollower::ExcessMs() const {
    double excess = lastHeldMs_ - settings_.heldMs;
    return excess > settings_.cutAboveMs ? excess : 0;
}

// The smoothed reading starts again from what is left, or it would go on easing the rate
// for what was cut.
void HeldSoundFollower::Cut(double cutMs) { heldMs_ = lastHeldMs_ -= cutMs; }

namespace {

// None for a format it cannot resample: that sound passes as it came.
using Resampler = std::variant<std::monostate, CubicResampler<int16_t>, CubicResampler<float>>;

struct RateFollowing {
    GstCapsHolder caps;
    GstAudioInfo info;
    Resampler resampler;
    HeldSoundFollower follower{RENDER_RATE_FOLLOWING};
    bool counting = false;
    guint64 lastWritten = 0;
    GstClockTime playedAtStart = 0;
    double step = 1;
};

void ForgetRateFollowing(gpointer data) { delete static_cast<RateFollowing*>(data); }

// A new format: a resampler for it, and the count of what was played starts again.
void TakeFormat(RateFollowing* following, GstPad* pad) {
    GstCapsHolder caps(gst_pad_get_current_caps(pad));
    if (!caps || (following->caps && gst_caps_is_equal(caps.get(), following->caps.get()))) return;
    following->caps = std::move(caps);
    following->resampler = std::monostate();
    following->counting = false;
    GstAudioInfo& info = following->info;
    if (!gst_audio_info_from_caps(&info, following->caps.get()) ||
        GST_AUDIO_INFO_LAYOUT(&info) != GST_AUDIO_LAYOUT_INTERLEAVED) {
        return;
    }
    size_t channels = static_cast<size_t>(GST_AUDIO_INFO_CHANNELS(&info));
    if (GST_AUDIO_INFO_FORMAT(&info) == GST_AUDIO_FORMAT_S16) {
        following->resampler.emplace<CubicResampler<int16_t>>(channels);
    } else if (GST_AUDIO_INFO_FORMAT(&info) == GST_AUDIO_FORMAT_F32) {
        following->resampler.emplace<CubicResampler<float>>(channels);
    }
}

// What the device holds (ms): the sound written to it less what its clock says it played since
// the stream started. False while that start is being taken.
bool ReadHeld(RateFollowing* following, GstAudioBaseSink* device, double* heldMs) {
    if (!device->provided_clock) return false;
    GstClockTime played = gst_audio_clock_get_time(GST_AUDIO_CLOCK(device->provided_clock));
    guint64 written = device->next_sample;
    bool startingAgain = written == G_MAXUINT64 || written < following->lastWritten;
    if (!following->counting || startingAgain) {
        following->counting = true;
        following->playedAtStart = played;
        following->lastWritten = written == G_MAXUINT64 ? 0 : written;
        following->follower.Restart();
        return false;
    }
    following->lastWritten = written;
    double writtenMs = static_cast<double>(written) * 1000 / GST_AUDIO_INFO_RATE(&following->info);
    *heldMs = writtenMs - static_cast<double>(GST_CLOCK_DIFF(following->playedAtStart, played)) / GST_MSECOND;
    return true;
}

// The fade across the join of a cut, and so the shortest cut (ms): a period of a tone of
// 1 kHz and up.
constexpr double CUT_FADE_MS = 1;

size_t FramesIn(double ms, const GstAudioInfo& info) {
    return static_cast<size_t>(ms * GST_AUDIO_INFO_RATE(&info) / 1000);
}

// The block's sound, less what can be cut of cutFrames without a break, read at the step.
template <typename Sample>
GstBuffer* Resampled(CubicResampler<Sample>& resampler, GstBuffer* block, const GstAudioInfo& info, double step,
                     size_t cutFrames, size_t* cut) {
    GstMapInfo in;
    if (!gst_buffer_map(block, &in, GST_MAP_READ)) return nullptr;
    size_t channels = static_cast<size_t>(GST_AUDIO_INFO_CHANNELS(&info));
    const Sample* kept = reinterpret_cast<const Sample*>(in.data);
    size_t frames = in.size / static_cast<size_t>(GST_AUDIO_INFO_BPF(&info));
    std::vector<Sample> afterCut;
    if (cutFrames > 0) {
        *cut = CutWhereSoundMatches(kept, frames, channels, FramesIn(CUT_FADE_MS, info), cutFrames, &afterCut);
        kept = afterCut.data();
        frames = afterCut.size() / channels;
    }
    std::vector<Sample> samples;
    resampler.Resample(kept, frames, step, &samples);
    gst_buffer_unmap(block, &in);
    gsize size = samples.size() * sizeof(Sample);
    GstBuffer* out = gst_buffer_new_allocate(nullptr, size, nullptr);
    gst_buffer_fill(out, 0, samples.data(), size);
    gst_buffer_copy_into(out, block,
                         static_cast<GstBufferCopyFlags>(GST_BUFFER_COPY_FLAGS | GST_BUFFER_COPY_TIMESTAMPS), 0,
                         static_cast<gsize>(-1));
    return out;
}

GstBuffer* ResampledBlock(RateFollowing* following, GstBuffer* block, size_t cutFrames, size_t* cut) {
    if (auto* samples16 = std::get_if<CubicResampler<int16_t>>(&following->resampler)) {
        return Resampled(*samples16, block, following->info, following->step, cutFrames, cut);
    }
    if (auto* samplesFloat = std::get_if<CubicResampler<float>>(&following->resampler)) {
        return Resampled(*samplesFloat, block, following->info, following->step, cutFrames, cut);
    }
    return nullptr;
}

GstPadProbeReturn FollowRate(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    auto* following = static_cast<RateFollowing*>(data);
    TakeFormat(following, pad);
    if (std::holds_alternative<std::monostate>(following->resampler)) return GST_PAD_PROBE_OK;
    GstHolder<GstElement> device(gst_pad_get_parent_element(pad));
    double heldMs;
    if (device && ReadHeld(following, GST_AUDIO_BASE_SINK(device.get()), &heldMs)) {
        following->step = following->follower.Step(heldMs);
        GST_LOG_OBJECT(device.get(), "holds %.2f ms, reads at %.6f", heldMs, following->step);
    }
    GstBuffer* block = GST_PAD_PROBE_INFO_BUFFER(info);
    size_t cut = 0;
    GstBuffer* resampled = ResampledBlock(following, block, FramesIn(following->follower.ExcessMs(), following->info), &cut);
    if (!resampled) return GST_PAD_PROBE_OK;
    if (cut > 0) GST_DEBUG_OBJECT(pad, "cut %zu frames", cut);
    if (cut > 0) following->follower.Cut(cut * 1000.0 / GST_AUDIO_INFO_RATE(&following->info));
    gst_buffer_unref(block);
    GST_PAD_PROBE_INFO_DATA(info) = resampled;
    // A block too short to give a frame of its own is carried in the next.
    return gst_buffer_get_size(resampled) ? GST_PAD_PROBE_OK : GST_PAD_PROBE_DROP;
}

}  // namespace

void FollowRenderDeviceRate(GstElement* device) {
    if (!GST_IS_AUDIO_BASE_SINK(device)) return;
    GstHolder<GstPad> pad(gst_element_get_static_pad(device, "sink"));
    if (!pad) return;
    gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_BUFFER, FollowRate, new RateFollowing, ForgetRateFollowing);
}
