/*
 * Finds the one raw audio format that a device itself runs at. The caps the device lists are
 * enough when they come down to a single fixed format; otherwise the PulseAudio server is asked,
 * over a connection opened for that one question and driven on the calling thread. That wait can
 * hold the caller for about half a second. When no format can be learnt the result is null, and
 * otherwise the caller owns the caps.
 */
#include "devices/device_own_format.h"

#include <gst/audio/audio.h>
#include <pulse/pulseaudio.h>

#include <cstring>
#include <memory>
#include <string>

#include "gst/gst_holders.h"

namespace {

// The server answers a client on the same machine within milliseconds; one that does not
// answer within this is taken to have nothing to say.
constexpr gint64 SERVER_ANSWER_LIMIT_US = 500 * G_TIME_SPAN_MILLISECOND;

// The device's own caps, where it lists one raw format whole: sample format, rate, channels.
GstCaps* ListedOwnCaps(GstDevice* device) {
    GstCapsHolder listed(gst_device_get_caps(device));
    if (!listed) return nullptr;
    // The intersection drops encoded formats, so a device that lists one raw format beside them
    // can still count as fixed.
    GstCapsHolder raw(gst_caps_intersect(listed.get(), GstCapsHolder(gst_caps_from_string("audio/x-raw")).get()));
    GstAudioInfo info;
    if (!raw || !gst_caps_is_fixed(raw.get()) || !gst_audio_info_from_caps(&info, raw.get())) return nullptr;
    return raw.release();
}

// A format without a counterpart here, such as A-law, becomes UNKNOWN, for which ServerOwnCaps
// returns null.
GstAudioFormat FormatOf(pa_sample_format_t format) {
    switch (format) {
        case PA_SAMPLE_U8: return GST_AUDIO_FORMAT_U8;
        case PA_SAMPLE_S16LE: return GST_AUDIO_FORMAT_S16LE;
        case PA_SAMPLE_S16BE: return GST_AUDIO_FORMAT_S16BE;
        case PA_SAMPLE_FLOAT32LE: return GST_AUDIO_FORMAT_F32LE;
        case PA_SAMPLE_FLOAT32BE: return GST_AUDIO_FORMAT_F32BE;
        case PA_SAMPLE_S32LE: return GST_AUDIO_FORMAT_S32LE;
        case PA_SAMPLE_S32BE: return GST_AUDIO_FORMAT_S32BE;
        case PA_SAMPLE_S24LE: return GST_AUDIO_FORMAT_S24LE;
        case PA_SAMPLE_S24BE: return GST_AUDIO_FORMAT_S24BE;
        case PA_SAMPLE_S24_32LE: return GST_AUDIO_FORMAT_S24_32LE;
        case PA_SAMPLE_S24_32BE: return GST_AUDIO_FORMAT_S24_32BE;
        default: return GST_AUDIO_FORMAT_UNKNOWN;
    }
}

struct MainloopFree {
    void operator()(pa_mainloop* mainloop) const { pa_mainloop_free(mainloop); }
};
struct ContextUnref {
    void operator()(pa_context* context) const {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
};
struct OperationUnref {
    void operator()(pa_operation* operation) const { pa_operation_unref(operation); }
};

struct Answer {
    bool done = false;
    // What the server runs the device at.
    using SampleFormat = pa_sample_spec;
    SampleFormat running{};
};

// One template serves sources and sinks, as both info types have a sample_spec. The client library
// calls it with the info and eol 0, then with no info and a positive eol; for an unknown name
// there is only a call with a negative eol. That also ends the wait, and the rate stays 0.
template <typename Info>
void TakeSampleFormat(pa_context*, const Info* info, int eol, void* data) {
    auto* answer = static_cast<Answer*>(data);
    if (info) answer->running = info->sample_spec;
    if (eol) answer->done = true;
}

// Runs the client's loop until done says so or the time is up.
template <typename Done>
bool RunUntil(pa_mainloop* mainloop, gint64 deadline, Done done) {
    while (!done()) {
        gint64 left = deadline - g_get_monotonic_time();
        // The time left is in microseconds, as pa_mainloop_prepare expects, and at most 500000, so
        // it fits an int. A poll that merely times out is no error; the next round then finds no
        // time left.
        if (left <= 0 || pa_mainloop_prepare(mainloop, static_cast<int>(left)) < 0 || pa_mainloop_poll(mainloop) < 0 ||
            pa_mainloop_dispatch(mainloop) < 0) {
            return false;
        }
    }
    return true;
}

// The sample format, rate and channels the server runs its source or sink at; rate 0 when it
// does not say.
Answer::SampleFormat ServerSampleFormat(const std::string& name, bool source) {
    // One deadline covers both waits: if connecting takes 400 ms, 100 ms remain for the answer.
    gint64 deadline = g_get_monotonic_time() + SERVER_ANSWER_LIMIT_US;
    std::unique_ptr<pa_mainloop, MainloopFree> mainloop(pa_mainloop_new());
    if (!mainloop) return {};
    // Declared after the main loop so that it is destroyed first, while the loop it works with
    // still exists.
    std::unique_ptr<pa_context, ContextUnref> context(
        pa_context_new(pa_mainloop_get_api(mainloop.get()), "audio-passthrough device format"));
    // Without this flag, merely asking for a format could start a server.
    if (!context || pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return {};
    bool ready = RunUntil(mainloop.get(), deadline, [&] {
        pa_context_state_t state = pa_context_get_state(context.get());
        // A failed connection must end the wait as well, which is why the state is tested again
        // below.
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    });
    if (!ready || pa_context_get_state(context.get()) != PA_CONTEXT_READY) return {};
    // The callback writes here through a plain pointer, so this has to outlive the loop run that
    // waits for the answer.
    Answer answer;
    std::unique_ptr<pa_operation, OperationUnref> operation(
        source ? pa_context_get_source_info_by_name(context.get(), name.c_str(), TakeSampleFormat<pa_source_info>, &answer)
               : pa_context_get_sink_info_by_name(context.get(), name.c_str(), TakeSampleFormat<pa_sink_info>, &answer));
    if (!operation || !RunUntil(mainloop.get(), deadline, [&] { return answer.done; })) return {};
    return answer.running;
}

// A PulseAudio device names its source or sink by this property.
const char SERVER_NAME_PROPERTY[] = "internal-name";

GstCaps* ServerOwnCaps(GstDevice* device) {
    // Devices of other providers lack the property and stop here; reading a missing property would
    // make GLib log a warning.
    if (!g_object_class_find_property(G_OBJECT_GET_CLASS(device), SERVER_NAME_PROPERTY)) return nullptr;
    gchar* name = nullptr;
    g_object_get(device, SERVER_NAME_PROPERTY, &name, nullptr);
    // g_object_get returns a copy of the string, which this holder frees on every way out.
    GCharHolder held(name);
    if (!name) return nullptr;
    bool source = gst_device_has_classes(device, "Source");
    Answer::SampleFormat running = ServerSampleFormat(name, source);
    GstAudioFormat format = FormatOf(running.format);
    // When the server gave no answer every field is zero, and zero is itself a valid sample
    // format, PA_SAMPLE_U8. Only the rate and channel tests catch that case.
    if (format == GST_AUDIO_FORMAT_UNKNOWN || running.rate == 0 || running.channels == 0) return nullptr;
    GstAudioInfo info;
    // No channel positions are passed, so GStreamer assumes the usual ones for mono and stereo and
    // marks a higher count as unpositioned.
    gst_audio_info_set_format(&info, format, static_cast<gint>(running.rate), running.channels, nullptr);
    return gst_audio_info_to_caps(&info);
}

}  // namespace

GstCaps* DeviceOwnCaps(GstDevice* device) {
    GstCaps* listed = ListedOwnCaps(device);
    return listed ? listed : ServerOwnCaps(device);
}
