#include "streaming/rate_following.h"

#include <gst/audio/audio.h>

#include <memory>
#include <optional>
#include <vector>

#include "gst/debug_category.h"
#include "gst/gst_holders.h"
#include "streaming/held_sound_follower.h"
#include "streaming/sound/band_limited_resampler.h"
#include "streaming/sound/matching_cut.h"
#include "streaming/streaming_settings.h"

namespace {

struct RateFollowing {
    GstCapsHolder caps;
    GstAudioInfo info;
    // None for sound it cannot resample: that sound passes as it came.
    std::unique_ptr<BandLimitedResampler> resampler;
    HeldSoundFollower follower{RENDER_RATE_FOLLOWING};
    // Where the sound waits for the device when it is full: found again as the device starts.
    GstHolder<GstElement> captureQueue;
    bool counting = false;
    guint64 lastWritten = 0;
    // Where the device should write next, by what was given it; none at its start.
    std::optional<guint64> expectedWritten;
    GstClockTime playedAtStart = 0;
    double step = 1;
    // The device's count of segments the server has read, as last seen.
    gint serverSegments = 0;
    // The sound in hand as floats: only the block's own, but at the start, where it waits until
    // the device's first reading.
    std::vector<float> inHand;
    bool soundStarted = false;
    std::vector<float> afterCut;
    std::vector<guint8> resampled;
};

void ForgetRateFollowing(gpointer data) { delete static_cast<RateFollowing*>(data); }

// A new format: a resampler for it, and the count of what was played starts again.
void TakeFormat(RateFollowing* following, GstPad* pad) {
    GstCapsHolder caps(gst_pad_get_current_caps(pad));
    if (!caps || (following->caps && gst_caps_is_equal(caps.get(), following->caps.get()))) return;
    following->caps = std::move(caps);
    following->resampler.reset();
    following->counting = false;
    following->inHand.clear();
    if (gst_audio_info_from_caps(&following->info, following->caps.get())) {
        following->resampler = BandLimitedResampler::Create(following->info);
    }
}

enum class Reading { None, Start, Held };

// A device that moved on by more than this past what it was given skipped ahead.
constexpr double SKIP_TOLERANCE_MS = 1;

double MsIn(size_t frames, const GstAudioInfo& info) {
    return static_cast<double>(frames) * 1000 / GST_AUDIO_INFO_RATE(&info);
}

size_t FramesIn(double ms, const GstAudioInfo& info) {
    return static_cast<size_t>(ms * GST_AUDIO_INFO_RATE(&info) / 1000);
}

// How long ago (ms) the block's last sound was taken by the capture device, by its stamp on the
// graph's clock.
double AgeMs(GstElement* device, GstBuffer* block) {
    GstHolder<GstClock> clock(gst_element_get_clock(device));
    if (!clock || !GST_BUFFER_PTS_IS_VALID(block) || !GST_BUFFER_DURATION_IS_VALID(block)) return 0;
    GstClockTime now = gst_clock_get_time(clock.get()) - gst_element_get_base_time(device);
    return static_cast<double>(GST_CLOCK_DIFF(GST_BUFFER_PTS(block) + GST_BUFFER_DURATION(block), now)) / GST_MSECOND;
}

// The queue after the capture device, in the same graph as the render device; none while the
// device is alone.
GstElement* CaptureQueueOf(GstElement* device) {
    GstHolder<GstObject> top(GST_OBJECT(gst_object_ref(device)));
    while (GstObject* parent = gst_object_get_parent(top.get())) top.reset(parent);
    return GST_IS_BIN(top.get()) ? gst_bin_get_by_name(GST_BIN(top.get()), CAPTURE_QUEUE_NAME) : nullptr;
}

// How much sound (ms) waits in the queue after the capture device for the render device to take it.
double WaitingMs(GstElement* queue) {
    if (!queue) return 0;
    guint64 waiting = 0;
    g_object_get(queue, "current-level-time", &waiting, nullptr);
    return static_cast<double>(waiting) / GST_MSECOND;
}

gint ServerSegments(GstAudioRingBuffer* ring) { return g_atomic_int_get(&ring->segdone) - ring->segbase; }

// At each new report of what the server has read (in whole segments, rounded up), how much of
// what the device holds is taken by it: the device's writing must stay ahead of that, or it
// skips ahead to the server's segment and leaves a gap.
void ReadServerReport(RateFollowing* following, GstAudioBaseSink* device, guint64 written, double heldMs) {
    gint segments = ServerSegments(device->ringbuffer);
    if (segments == following->serverSegments) return;
    following->serverSegments = segments;
    double readMs = static_cast<double>(segments) * device->ringbuffer->samples_per_seg * 1000 /
                    GST_AUDIO_INFO_RATE(&following->info);
    double writtenMs = static_cast<double>(written) * 1000 / GST_AUDIO_INFO_RATE(&following->info);
    double takenMs = heldMs - (writtenMs - readMs);
    GST_LOG_OBJECT(device, "server read %d segments: %.2f ms of what the device holds", segments, takenMs);
    following->follower.ServerRead(takenMs);
}

// A device that fell behind the server moves on to where the server reads, past what it was
// given: a gap in the sound.
void NoteSkip(RateFollowing* following, guint64 written) {
    if (!following->expectedWritten) return;
    size_t tolerance = FramesIn(SKIP_TOLERANCE_MS, following->info);
    if (written > *following->expectedWritten + tolerance) {
        following->follower.RanShort(MsIn(static_cast<size_t>(written - *following->expectedWritten), following->info));
    }
}

// What the device holds (ms): the sound written to it less what its clock says it played since
// the stream started. Start when the device starts (again) with this block.
Reading ReadHeld(RateFollowing* following, GstAudioBaseSink* device, double* heldMs) {
    if (!device->provided_clock) return Reading::None;
    GstClockTime played = gst_audio_clock_get_time(GST_AUDIO_CLOCK(device->provided_clock));
    guint64 written = device->next_sample;
    bool startingAgain = written == G_MAXUINT64 || written < following->lastWritten;
    if (!following->counting || startingAgain) {
        following->counting = true;
        following->playedAtStart = played;
        following->lastWritten = written == G_MAXUINT64 ? 0 : written;
        following->follower.Restart();
        following->captureQueue.reset(CaptureQueueOf(GST_ELEMENT(device)));
        following->serverSegments = ServerSegments(device->ringbuffer);
        following->inHand.clear();
        following->soundStarted = false;
        following->expectedWritten.reset();
        return Reading::Start;
    }
    NoteSkip(following, written);
    following->lastWritten = written;
    double writtenMs = static_cast<double>(written) * 1000 / GST_AUDIO_INFO_RATE(&following->info);
    *heldMs = writtenMs - static_cast<double>(GST_CLOCK_DIFF(following->playedAtStart, played)) / GST_MSECOND;
    ReadServerReport(following, device, written, *heldMs);
    return Reading::Held;
}

// The fade across the join of a cut, and so the shortest cut (ms): a period of a tone of
// 1 kHz and up.
constexpr double CUT_FADE_MS = 1;

// Silence of the stream's format, as long as the frames given.
void AppendSilence(const GstAudioInfo& info, size_t frames, std::vector<guint8>* out) {
    size_t at = out->size();
    out->resize(at + frames * static_cast<size_t>(GST_AUDIO_INFO_BPF(&info)));
    gst_audio_format_info_fill_silence(info.finfo, out->data() + at, out->size() - at);
}

// Until the device's first reading tells what the start gave beyond the delay it should have,
// the sound waits in hand and silence as long plays in its place. Then the excess is left out
// of the sound's head, before any of it was heard: no join in it. Without readings, the sound
// starts once the start is over. Whether the sound has started.
bool StartSound(RateFollowing* following, double inHandMs, double blockMs) {
    HeldSoundFollower& follower = following->follower;
    if (!follower.StartReadingTaken() && inHandMs < RENDER_RATE_FOLLOWING.startCutByMs) return false;
    const GstAudioInfo& info = following->info;
    size_t channels = static_cast<size_t>(GST_AUDIO_INFO_CHANNELS(&info));
    size_t inHandFrames = following->inHand.size() / channels;
    size_t excessFrames = std::min(inHandFrames, FramesIn(follower.ExcessMs(inHandMs, blockMs), info));
    following->inHand.erase(following->inHand.begin(),
                            following->inHand.begin() + static_cast<std::ptrdiff_t>(excessFrames * channels));
    if (excessFrames > 0) follower.Cut(MsIn(excessFrames, info));
    GST_DEBUG("sound starts, %zu frames of the start left out", excessFrames);
    following->soundStarted = true;
    return true;
}

// The sound in hand, less a far excess cut where the sound after the cut carries on the sound
// before it, read at the step.
void ResampleInHand(RateFollowing* following, double inHandMs, double blockMs) {
    const GstAudioInfo& info = following->info;
    std::vector<float>& inHand = following->inHand;
    size_t channels = static_cast<size_t>(GST_AUDIO_INFO_CHANNELS(&info));
    const std::vector<float>* kept = &inHand;
    size_t excessFrames = FramesIn(following->follower.ExcessMs(inHandMs, blockMs), info);
    if (excessFrames > 0) {
        following->afterCut.clear();
        size_t cut = CutWhereSoundMatches(inHand.data(), inHand.size() / channels, channels, FramesIn(CUT_FADE_MS, info),
                                          excessFrames, &following->afterCut);
        if (cut > 0) {
            GST_DEBUG("cut %zu frames", cut);
            following->follower.Cut(MsIn(cut, info));
        }
        kept = &following->afterCut;
    }
    following->resampler->Resample(kept->data(), kept->size() / channels, following->step, &following->resampled);
    inHand.clear();
}

// What the device is given for the block: leadFrames of silence ahead at its start, then the
// block's sound read at the step, or silence in its place while the start waits.
GstBuffer* Resampled(RateFollowing* following, GstBuffer* block, size_t frames, size_t leadFrames) {
    const GstAudioInfo& info = following->info;
    GstMapInfo in;
    if (!gst_buffer_map(block, &in, GST_MAP_READ)) return nullptr;
    following->resampler->ToFloat(in.data, frames, &following->inHand);
    gst_buffer_unmap(block, &in);
    size_t channels = static_cast<size_t>(GST_AUDIO_INFO_CHANNELS(&info));
    double inHandMs = MsIn(following->inHand.size() / channels, info), blockMs = MsIn(frames, info);
    following->resampled.clear();
    AppendSilence(info, leadFrames, &following->resampled);
    if (following->soundStarted || StartSound(following, inHandMs, blockMs)) {
        ResampleInHand(following, inHandMs, blockMs);
    } else {
        AppendSilence(info, frames, &following->resampled);
    }
    gsize size = following->resampled.size();
    GstBuffer* out = gst_buffer_new_allocate(nullptr, size, nullptr);
    gst_buffer_fill(out, 0, following->resampled.data(), size);
    gst_buffer_copy_into(out, block,
                         static_cast<GstBufferCopyFlags>(GST_BUFFER_COPY_FLAGS | GST_BUFFER_COPY_TIMESTAMPS), 0,
                         static_cast<gsize>(-1));
    return out;
}

GstPadProbeReturn FollowRate(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    auto* following = static_cast<RateFollowing*>(data);
    TakeFormat(following, pad);
    if (!following->resampler) return GST_PAD_PROBE_OK;
    GstBuffer* block = GST_PAD_PROBE_INFO_BUFFER(info);
    size_t frames = gst_buffer_get_size(block) / static_cast<size_t>(GST_AUDIO_INFO_BPF(&following->info));
    GstHolder<GstElement> device(gst_pad_get_parent_element(pad));
    double heldMs = 0;
    Reading reading = device ? ReadHeld(following, GST_AUDIO_BASE_SINK(device.get()), &heldMs) : Reading::None;
    if (reading == Reading::Held) {
        // A block that waited less at the capture device finds more held here: the sum is the delay.
        double delayMs = AgeMs(device.get(), block) + heldMs;
        double waitingMs = WaitingMs(following->captureQueue.get());
        following->step = following->follower.Step(heldMs, delayMs, MsIn(frames, following->info), waitingMs);
        GST_LOG_OBJECT(device.get(), "holds %.2f ms, %.2f ms waits, delay %.2f ms, reads at %.9f", heldMs, waitingMs,
                       delayMs, following->step);
    }
    size_t leadFrames = reading == Reading::Start ? FramesIn(RENDER_RATE_FOLLOWING.leadMs, following->info) : 0;
    GstBuffer* resampled = Resampled(following, block, frames, leadFrames);
    if (!resampled) return GST_PAD_PROBE_OK;
    if (reading != Reading::None) {
        following->expectedWritten =
            following->lastWritten + gst_buffer_get_size(resampled) / static_cast<size_t>(GST_AUDIO_INFO_BPF(&following->info));
    }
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
