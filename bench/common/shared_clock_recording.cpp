/*
 * Builds a GStreamer pipeline from a text description, plays it until sound comes out of the
 * interleaver, and ends it with an end-of-stream event. A probe on the interleaver's output runs
 * on a streaming thread and hands the first frame's time to the waiting thread through two
 * atomics. Start polls for that while looking for errors on the bus, and rebuilds the pipeline
 * from the same description when a try fails early. Now and FirstFrameTime both count running
 * time, so they can be compared directly.
 */
#include "shared_clock_recording.h"

#include <chrono>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "interruption.h"

namespace {

constexpr auto kStartLimit = std::chrono::seconds(10);
constexpr GstClockTime kFinishLimit = 10 * GST_SECOND;
// How long the interleaver waits for the later source before it fills with silence.
constexpr GstClockTime kInterleaveWait = 500 * GST_MSECOND;
// audiointerleave now and then fails its first output with "not negotiated" when it comes
// before both inputs have their format (one start in 120 in a test of this pipeline); a new
// pipeline then starts well, so a start that fails before its first frame is made again.
constexpr int kStartAttempts = 3;

// The gst_..._get_... calls below return references the caller owns; these deleters release them
// on the throwing paths too.
struct ObjectUnref {
    void operator()(gpointer object) const { gst_object_unref(object); }
};
struct MessageUnref {
    void operator()(GstMessage* message) const { gst_message_unref(message); }
};
using Message = std::unique_ptr<GstMessage, MessageUnref>;

std::string SourceBranch(const std::string& device, int rate, const std::string& pad) {
    std::ostringstream branch;
    // A limit of 0 switches that queue limit off, so a source is never held up while the
    // interleaver waits for the other. The pad name fixes the channel: sink_0 is the first, sink_1
    // the second.
    branch << "pulsesrc device=" << device << " provide-clock=false slave-method=re-timestamp"
           << " ! audio/x-raw,format=S16LE,channels=1,rate=" << rate
           << " ! queue max-size-buffers=0 max-size-bytes=0 max-size-time=0 ! mix." << pad << " ";
    return branch.str();
}

}  // namespace

SharedClockRecording::SharedClockRecording(const std::string& firstSource, const std::string& secondSource, int rate,
                                           const std::string& path) {
    std::ostringstream description;
    // The latency property is in nanoseconds, and the constant prints as just that: 500000000 for
    // 500 ms.
    description << "audiointerleave name=mix latency=" << kInterleaveWait << " ! wavenc ! filesink location=\"" << path
                << "\" " << SourceBranch(firstSource, rate, "sink_0") << SourceBranch(secondSource, rate, "sink_1");
    description_ = description.str();
    Build();
}

SharedClockRecording::~SharedClockRecording() { TearDown(); }

void SharedClockRecording::Build() {
    GError* error = nullptr;
    pipeline_ = gst_parse_launch(description_.c_str(), &error);
    if (error) {
        std::string text = error->message;
        g_error_free(error);
        // gst_parse_launch can return a pipeline together with an error. It must be released here,
        // because a throw out of the constructor skips the destructor.
        TearDown();
        throw std::runtime_error("recording pipeline: " + text);
    }
    std::unique_ptr<GstElement, ObjectUnref> mix(gst_bin_get_by_name(GST_BIN(pipeline_), "mix"));
    std::unique_ptr<GstPad, ObjectUnref> output(gst_element_get_static_pad(mix.get(), "src"));
    gst_pad_add_probe(output.get(), GST_PAD_PROBE_TYPE_BUFFER, NoteFirstBuffer, this, nullptr);
}

void SharedClockRecording::TearDown() {
    if (!pipeline_) return;
    // An element has to be in the NULL state before its last reference goes.
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    gst_object_unref(pipeline_);
    pipeline_ = nullptr;
}

GstPadProbeReturn SharedClockRecording::NoteFirstBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer self) {
    auto* recording = static_cast<SharedClockRecording*>(self);
    // The segment is sticky, so the pad still holds it when the buffer arrives. It is needed to
    // turn the buffer's timestamp into running time, the base Now uses.
    GstEvent* event = gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0);
    if (event) {
        const GstSegment* segment = nullptr;
        gst_event_parse_segment(event, &segment);
        GstClockTime at = gst_segment_to_running_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(GST_PAD_PROBE_INFO_BUFFER(info)));
        recording->firstFrameTime_ = static_cast<double>(at) / GST_SECOND;
        gst_event_unref(event);
    }
    // Set last, so that whoever sees writing_ true also reads the finished firstFrameTime_.
    recording->writing_ = true;
    // Removing the probe makes it run once; otherwise each later buffer would overwrite the first
    // frame's time.
    return GST_PAD_PROBE_REMOVE;
}

std::string SharedClockRecording::FirstError() const {
    std::unique_ptr<GstBus, ObjectUnref> bus(gst_element_get_bus(pipeline_));
    // Does not wait: it returns the first error already on the bus, discarding other messages
    // ahead of it, or null when there is none.
    Message message(gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR));
    if (!message) return "";
    GError* error = nullptr;
    gst_message_parse_error(message.get(), &error, nullptr);
    std::string text = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    return text;
}

void SharedClockRecording::Start() {
    for (int attempt = 1;; ++attempt) {
        std::string error = TryStart();
        if (error.empty()) return;
        // The third failed try throws; the first two replace the whole pipeline rather than play
        // the failed one again.
        if (attempt == kStartAttempts) throw std::runtime_error("recording: " + error);
        TearDown();
        Build();
    }
}

std::string SharedClockRecording::TryStart() {
    // Failures part here: a returned text lets Start try again, while a throw, for a refused state
    // change or ten seconds without sound, ends Start at once.
    if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        throw std::runtime_error("recording does not start: " + FirstError());
    auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (!writing_) {
        std::string error = FirstError();
        if (!error.empty()) return error;
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("recording writes nothing");
        PauseFor(0.01);
    }
    return "";
}

double SharedClockRecording::Now() const {
    std::unique_ptr<GstClock, ObjectUnref> clock(gst_element_get_clock(pipeline_));
    // Running time is the clock's time less the base time set on going to PLAYING: 5000.25 s on
    // the clock with a base of 5000 s is 0.25 s.
    GstClockTime now = gst_clock_get_time(clock.get()) - gst_element_get_base_time(pipeline_);
    return static_cast<double>(now) / GST_SECOND;
}

void SharedClockRecording::Finish() {
    // The end of stream has to pass through wavenc, which then goes back to fill in the header's
    // sizes. Stopping without waiting for it would leave the header unfinished.
    gst_element_send_event(pipeline_, gst_event_new_eos());
    std::unique_ptr<GstBus, ObjectUnref> bus(gst_element_get_bus(pipeline_));
    Message message(gst_bus_timed_pop_filtered(bus.get(), kFinishLimit,
                                               static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
    // Stops the pipeline before the outcome is examined, so it is stopped on the throwing paths as
    // well. The message popped above stays valid.
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    if (!message) throw std::runtime_error("recording did not finish");
    if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gst_message_parse_error(message.get(), &error, nullptr);
        std::string text = error ? error->message : "unknown error";
        if (error) g_error_free(error);
        throw std::runtime_error("recording: " + text);
    }
}
