#include "streaming_settings.h"

namespace {

// Delay against safety from gaps, from bench/latency (a private PulseAudio server, clicks
// from the microphone's source to the speakers' monitor, 15-core virtual machine). Figures
// are the median delay, the breaks in the sound from its start on, and the program's
// processor time per second of sound (pacat -r | pacat -p at 5 ms: 57 to 62 ms/s);
// bench/README.md has the full table. With the values below: 16.1 ms for every click and no
// break in a 30 s run; in the 60 s run of the table 33 ms after late blocks had added 23 ms,
// 4 breaks; 73 to 79 ms/s; the first sound 11 ms after start. Before, with the render device
// playing to the clock: 40 to 58 ms, the first sound 650 ms after start, and a dozen splices
// in its first half second while the render device slewed to the capture clock.

// The capture device hands over sound in blocks of this length (µs). Blocks as long as the
// render device's (5 ms) kept 16.5 ms and no break through two 60 s runs, but left, one start
// in two with eight programs starting at once, a gap of one block in the first tenth of a
// second; 4 ms left none in ten starts. 3 ms: 18.9 ms, 2 breaks in 60 s, 115 ms/s.
constexpr gint64 CAPTURE_LATENCY_TIME_US = 4000;
// What the capture device may hold when the stream falls behind (µs). At 10 ms it ran over
// while the machine was busy: 5 to 35 breaks in 15 to 30 s.
constexpr gint64 CAPTURE_BUFFER_TIME_US = 20000;
// The capture device's clock runs the pipeline; with the render device playing as sound
// arrives (below), it only stamps the blocks.
constexpr gboolean CAPTURE_PROVIDES_CLOCK = TRUE;

// The render device takes sound in blocks of this length (µs). 2.5 ms: 9 to 19 ms within one
// 30 s run, 5 breaks.
constexpr gint64 RENDER_LATENCY_TIME_US = 5000;
// The sound queued in the render device ahead of the speakers (µs): the cushion that keeps
// them from running dry when a block is late, and so the delay. 15 ms: 26 ms and 6 breaks in
// 30 s; 10 ms: 16.7 ms and 24 breaks in 15 s.
constexpr gint64 RENDER_BUFFER_TIME_US = 20000;
// The render device plays each block as soon as it arrives, and the buffer above bounds the
// delay. Played at its time on the pipeline clock, a block waited for the pipeline's latency
// on top of that buffer (the figures before, above).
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

void ApplyRenderDeviceSettings(GstElement* device) {
    SetIfPresent(device, "buffer-time", RENDER_BUFFER_TIME_US);
    SetIfPresent(device, "latency-time", RENDER_LATENCY_TIME_US);
    SetIfPresent(device, "sync", RENDER_SYNC_TO_CLOCK);
}
