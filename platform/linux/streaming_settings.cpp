#include "streaming_settings.h"

namespace {

// Figures from bench/latency (private PulseAudio server, clicks from microphone to speakers,
// 20 s runs) and bench/soak; the render device opens its stream only with the first sound
// (render_opening.cpp) and plays each block at its time on the pipeline clock.

// The capture device hands over sound in blocks of this length (µs): the smaller, the
// sooner a block leaves the device, at the cost of more wake-ups. At 3 ms the delay fell by
// 2 ms but wandered by 3 ms within a run and let breaks in.
constexpr gint64 CAPTURE_LATENCY_TIME_US = 5000;
// What the capture device may hold when the stream falls behind (µs); sound older than this
// is lost there, so a few blocks and no more.
constexpr gint64 CAPTURE_BUFFER_TIME_US = 20000;
// Neither device offers its clock, so the pipeline runs on the system clock and both devices
// follow it. The render device could offer its clock only once its stream is open, which is
// with the first sound (render_opening.cpp), and so always after the pipeline has chosen. With
// the capture device's clock, the render device had to follow a clock that ran from the moment
// the capture stream opened: the delay settled anywhere from 40 to 58 ms and stepped by 40 ms
// in ten minutes. On the system clock: 13.2 to 18.6 ms, the same for every click. The render
// device's own clock and the system clock part by about 0.13 ms a second on a private
// PulseAudio server; once they are 20 ms apart (the element's drift tolerance, halved) the
// render device catches up in one step: in ten minutes, one 40 ms gap after some 420 s and
// 40 ms more delay from then on. That server's speakers really take sound more slowly than
// its microphone gives it (see RENDER_SYNC_TO_CLOCK), so some correction is due whatever the
// clock. Letting the device not follow lost the sound whenever the first sound came late; a
// wider tolerance left that late start uncorrected; following by rate puts single samples in
// or leaves them out, 192 breaks in 20 s.
constexpr gboolean CAPTURE_PROVIDES_CLOCK = FALSE;
constexpr gboolean RENDER_PROVIDES_CLOCK = FALSE;
// The capture device keeps its blocks' stamps to the pipeline clock by their count of samples,
// putting a sample in or leaving one out when the two part. Stamped instead with the clock's
// time as each block was handed over: 13.4 to 14.8 ms, but in both ten-minute runs the delay
// stepped by 38 ms after some 200 s and by 7 ms twice more; following by samples: 14.8 and
// 16.8 ms, and no step or break in 240 s.
constexpr const char* CAPTURE_TIMESTAMPING = "skew";

// The render device takes sound in blocks of this length (µs). At 10 ms the delay rose to
// 25 ms and drifted by 12 ms.
constexpr gint64 RENDER_LATENCY_TIME_US = 5000;
// The sound the render device may queue ahead of the speakers (µs): the cushion that keeps
// them from running dry when a block is late. The delay itself is set by the clock (each block
// plays at its time plus the pipeline's latency), so at 15 ms it was the same, 17.2 ms, with
// less cushion; at 12.5 ms the speakers broke 5 times and the delay drifted by 20 ms in 30 s;
// at 10 ms they broke 95 times in 20 s.
constexpr gint64 RENDER_BUFFER_TIME_US = 20000;
// The render device plays each block at its time on the pipeline clock, so the delay stays
// what the devices report, whatever piled up in the queue while the stream was starting.
// Played as soon as it arrives instead (with the queue after the capture device letting its
// oldest go beyond 10 ms): 2.9 to 3.4 ms at first, but then nothing matches the two devices'
// rates, and the delay grew by 40.7 ms in 300 s until the buffers were full, after which a
// 5 ms block was lost every 60 to 90 s; with the queue's own limit of a second, a start that
// piled up sound kept that second as delay.
constexpr gboolean RENDER_SYNC_TO_CLOCK = TRUE;
// The time allowed between a block's capture and the render device's turn to play it, for
// what lies in between: the queue, the conversion, thread switches. It adds to the delay in
// full (the sink's own default is 20 ms); a block later than this is cut. 2 ms: 13.2 and
// 14.5 ms from microphone to speakers, the same for every click, no break; 3 ms: 15.1 ms;
// 5 ms: 17.0 and 17.5 ms; none: blocks were cut and the delay stepped by 15 ms in 20 s.
constexpr guint64 RENDER_PROCESSING_DEADLINE_NS = 2 * GST_MSECOND;

// Elements differ in what they offer (a sound server's source, a test source, a bin); a
// setting that an element lacks is left out. The value's type is the property's own.
template <typename Value>
void SetIfPresent(GstElement* element, const char* property, Value value) {
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), property)) {
        g_object_set(element, property, value, nullptr);
    }
}

// For a property whose values have names (an enumeration), by the value's name.
void SetNamedIfPresent(GstElement* element, const char* property, const char* valueName) {
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), property)) {
        gst_util_set_object_arg(G_OBJECT(element), property, valueName);
    }
}

}  // namespace

void ApplyCaptureDeviceSettings(GstElement* device) {
    SetIfPresent(device, "buffer-time", CAPTURE_BUFFER_TIME_US);
    SetIfPresent(device, "latency-time", CAPTURE_LATENCY_TIME_US);
    SetIfPresent(device, "provide-clock", CAPTURE_PROVIDES_CLOCK);
    SetNamedIfPresent(device, "slave-method", CAPTURE_TIMESTAMPING);
}

void ApplyRenderDeviceSettings(GstElement* device) {
    SetIfPresent(device, "buffer-time", RENDER_BUFFER_TIME_US);
    SetIfPresent(device, "latency-time", RENDER_LATENCY_TIME_US);
    SetIfPresent(device, "provide-clock", RENDER_PROVIDES_CLOCK);
    SetIfPresent(device, "sync", RENDER_SYNC_TO_CLOCK);
    SetIfPresent(device, "processing-deadline", RENDER_PROCESSING_DEADLINE_NS);
}
