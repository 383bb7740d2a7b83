#include "streaming_settings.h"

namespace {

// Delay against safety from gaps, from bench/latency (a private PulseAudio server, clicks
// from the microphone's source to the speakers' monitor, 15-core virtual machine; figures
// are median delay, breaks in the sound, processor time of the program per second of
// sound; bench/README.md has the full table). With the values below, two 60 s runs: 16.5 ms
// every click, no drift, no break, 74 to 78 ms/s (pacat -r | pacat -p at 5 ms: 60 ms/s).
// Smaller blocks and buffers, tried in 15 to 30 s runs, took the delay lower only until the
// first late block, and every such setting had one: render blocks of 2.5 ms in a 10 ms
// buffer, 11 to 21 ms and 18 to 26 breaks in 30 s; 1 ms blocks, 200 to 300 ms/s.

// The capture device hands over sound in blocks of this length (µs). 2 ms blocks took no
// delay off (16.4 ms) and cost 60% more processor time.
constexpr gint64 CAPTURE_LATENCY_TIME_US = 5000;
// What the capture device may hold when the stream falls behind (µs). At 10 ms it ran over
// while the machine was busy: 5 to 35 breaks in 15 to 30 s, the delay 7 to 15.5 ms.
constexpr gint64 CAPTURE_BUFFER_TIME_US = 20000;
// The capture device's clock runs the pipeline. The render device plays as sound arrives
// (below), so the clock only stamps the blocks; on the render device's or the system clock
// instead, with the render device playing to the clock, the delay was 41 to 46 ms.
constexpr gboolean CAPTURE_PROVIDES_CLOCK = TRUE;

// What may wait between the devices when the render device is slow to take sound (ns);
// the oldest goes first past it, so a render device that runs slower than the capture
// device costs a block now and then instead of a delay that grows for good. Bounded so, the
// delay and the breaks were as unbounded (16.2 ms, none in 20 s) and 81 ms/s.
constexpr guint64 CAPTURE_QUEUE_LIMIT_NS = 20 * GST_MSECOND;

// The render device takes sound in blocks of this length (µs).
constexpr gint64 RENDER_LATENCY_TIME_US = 5000;
// The sound queued in the render device ahead of the speakers (µs): the cushion that keeps
// them from running dry when a block is late. 15 ms: 26 ms and 6 breaks in 30 s; 10 ms:
// 16.7 ms and 24 breaks in 15 s.
constexpr gint64 RENDER_BUFFER_TIME_US = 20000;
// The render device plays each block as soon as it arrives; the buffer above bounds the
// delay. Played at its time on the pipeline clock instead, a block waited for the whole
// pipeline latency on top of that buffer: 41 to 61 ms, and the first sound 630 to 1100 ms
// after start against 12 ms now.
constexpr gboolean RENDER_SYNC_TO_CLOCK = FALSE;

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

void ApplyCaptureQueueSettings(GstElement* queue) {
    g_object_set(queue, "max-size-buffers", 0u, "max-size-bytes", 0u, "max-size-time", CAPTURE_QUEUE_LIMIT_NS,
                 nullptr);
    gst_util_set_object_arg(G_OBJECT(queue), "leaky", "downstream");
}

void ApplyRenderDeviceSettings(GstElement* device) {
    SetIfPresent(device, "buffer-time", RENDER_BUFFER_TIME_US);
    SetIfPresent(device, "latency-time", RENDER_LATENCY_TIME_US);
    SetIfPresent(device, "sync", RENDER_SYNC_TO_CLOCK);
}
