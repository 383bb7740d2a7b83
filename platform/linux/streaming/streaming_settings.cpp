#include "streaming/streaming_settings.h"

namespace {

// Figures from bench/latency (private PulseAudio server, clicks from microphone to speakers,
// 20 to 300 s runs) and bench/soak; the render device opens its stream only with the first
// sound (render_opening.cpp), plays each block as soon as it arrives, and keeps pace with the
// capture device by a change of rate (rate_following.h).

// The capture device hands over sound in blocks of this length (µs): the smaller, the
// sooner a block leaves the device, at the cost of more wake-ups. At 3 ms the delay fell by
// 2 ms but wandered by 3 ms within a run and let breaks in.
constexpr gint64 CAPTURE_LATENCY_TIME_US = 5000;
// What the capture device may hold when the stream falls behind (µs); sound older than this
// is lost there, so a few blocks and no more.
constexpr gint64 CAPTURE_BUFFER_TIME_US = 20000;
// Neither device offers its clock, so the pipeline runs on the system clock from the start:
// the render device could offer its clock only once its stream is open, which is with the
// first sound. The clock stamps the captured blocks; it does not time the speakers (see
// RENDER_SYNC_TO_CLOCK).
constexpr gboolean CAPTURE_PROVIDES_CLOCK = FALSE;
constexpr gboolean RENDER_PROVIDES_CLOCK = FALSE;
// The capture device keeps its blocks' stamps to the pipeline clock by their count of samples,
// so they run as evenly as the sound; the queue after it measures what it holds by them
// (CAPTURE_QUEUE_LIMIT_NS). Stamped instead with the clock's time as each block was handed
// over, the delay stepped by 38 ms after some 200 s while the speakers still played to the
// clock; by their count, no step in 240 s.
constexpr const char* CAPTURE_TIMESTAMPING = "skew";
// The most sound the queue after the capture device holds (ns). When the render device stops
// taking sound for a while (a sound server that wakes the speakers late: two seconds on a
// private PulseAudio server started idle), the oldest blocks are let go, so that what waited
// does not stay as delay. With the queue's own limit of a second, that second stayed.
constexpr guint64 CAPTURE_QUEUE_LIMIT_NS = 10 * GST_MSECOND;

// The render device takes sound in blocks of this length (µs). At 10 ms the delay rose to
// 25 ms and drifted by 12 ms (while it played to the clock).
constexpr gint64 RENDER_LATENCY_TIME_US = 5000;
// The most sound the render device may queue ahead of the speakers (µs). At 10 ms the speakers
// broke twice in 10 s and the server's processor time tripled.
constexpr gint64 RENDER_BUFFER_TIME_US = 20000;
// The render device plays each block as soon as it arrives, not at its time on the pipeline
// clock. Played to the clock: 13.2 to 18.6 ms from microphone to speakers (the blocks' way
// through the graph given 2 ms, added in full), and the device's own clock and the system
// clock parted by about 0.13 ms a second, so that in ten minutes the speakers caught up in one
// 40 ms step. Played as it arrives: 2.6 to 3.4 ms; with nothing to match the two devices'
// rates the delay then grew by 40 ms in 300 s until the buffers were full, which
// RENDER_RATE_FOLLOWING mends.
constexpr gboolean RENDER_SYNC_TO_CLOCK = FALSE;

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
}

// Leaky downstream: a full queue lets its oldest block go for the newest. Only time bounds it;
// its limits by count and size are lifted.
void ApplyCaptureQueueSettings(GstElement* queue) {
    g_object_set(queue, "max-size-buffers", 0u, "max-size-bytes", 0u, "max-size-time", CAPTURE_QUEUE_LIMIT_NS,
                 nullptr);
    gst_util_set_object_arg(G_OBJECT(queue), "leaky", "downstream");
}

// What the device holds swings by 5 ms as it plays sound as it arrives (the capture device
// hands its blocks over a little early, then one late). At 10 ms it fell low enough at the
// swing's foot for the device to skip a block about once a minute (a break, and 5 ms more
// delay for a second: 7 breaks in 11 runs of 60 s of bench/latency); at 11 ms, one break in
// 8 runs; at 12 ms, none in 7, for 1 ms more delay each. Holding more than it should, the
// device reads its sound a little faster, and slower when it holds less: 1.5e-3 a
// millisecond settles within a second or two. At most 0.2 %: a 1 kHz tone then stays within
// 2 Hz, which the tests' tone checks still take for the tone; at 0.3 % and at 1 % the first
// half second of it failed them. Each reading counts for a fiftieth, so that one late block
// does not swing the rate. More than 5 ms over is cut out at once where the sound allows it
// (matching_cut.h): the device's stream starts only once its buffer is full, 20 ms, which
// at 0.2 % took 5 s to ease away (bench/soak: the delay fell by 4.9 ms from the first clicks
// to the last; with the cut, by 0.07 ms), while the swing of the early and late blocks stays
// below it.
const RateFollowingSettings RENDER_RATE_FOLLOWING = {12, 1.5e-3, 2e-3, 0.02, 5};
