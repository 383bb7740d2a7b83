#include "streaming_settings.h"

namespace {

// Delay against safety from gaps. Measured from microphone to speakers through a PulseAudio
// server (a tone in, its recording out): about 30 ms with these values and no gap; halving
// the block and buffer times cut it by a few ms more but let gaps in on a busy machine.

// The capture device hands over sound in blocks of this length (µs): the smaller, the
// sooner a block leaves the device, at the cost of more wake-ups.
constexpr gint64 CAPTURE_LATENCY_TIME_US = 5000;
// What the capture device may hold when the stream falls behind (µs); sound older than this
// is lost there, so a few blocks and no more.
constexpr gint64 CAPTURE_BUFFER_TIME_US = 20000;
// The capture device's clock runs the pipeline: blocks are stamped by the clock they were
// captured by, and only the render device has to follow another clock. On the system clock
// instead, the delay settled some 15 ms higher.
constexpr gboolean CAPTURE_PROVIDES_CLOCK = TRUE;

// The render device takes sound in blocks of this length (µs).
constexpr gint64 RENDER_LATENCY_TIME_US = 5000;
// The sound queued in the render device ahead of the speakers (µs): the delay it adds, and
// the cushion that keeps the speakers from running dry when a block is late.
constexpr gint64 RENDER_BUFFER_TIME_US = 20000;
// The render device plays each block at its time on the pipeline clock, so the delay stays
// what the devices report, whatever piled up in the queue while the stream was starting.
// Played as soon as it arrives instead, that backlog would stay as delay for good.
constexpr gboolean RENDER_SYNC_TO_CLOCK = TRUE;
// The time allowed between a block's capture and the render device's turn to play it, for
// what lies in between: the queue, the conversion, thread switches. It adds to the delay
// in full (the sink's own default is 20 ms); a block later than this is cut.
constexpr guint64 RENDER_PROCESSING_DEADLINE_NS = 5 * GST_MSECOND;

// Elements differ in what they offer (a sound server's source, a test source, a bin); a
// setting that an element lacks is left out. The value's type is the property's own.
template <typename Value>
void SetIfPresent(GstElement* element, const char* property, Value value) {
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), property)) {
        g_object_set(element, property, value, nullptr);
    }
}

}  // namespace

void ApplyCaptureDeviceSettings(GstElement* device) {
    SetIfPresent(device, "buffer-time", CAPTURE_BUFFER_TIME_US);
    SetIfPresent(device, "latency-time", CAPTURE_LATENCY_TIME_US);
    SetIfPresent(device, "provide-clock", CAPTURE_PROVIDES_CLOCK);
}

void ApplyRenderDeviceSettings(GstElement* device) {
    SetIfPresent(device, "buffer-time", RENDER_BUFFER_TIME_US);
    SetIfPresent(device, "latency-time", RENDER_LATENCY_TIME_US);
    SetIfPresent(device, "sync", RENDER_SYNC_TO_CLOCK);
    SetIfPresent(device, "processing-deadline", RENDER_PROCESSING_DEADLINE_NS);
}
