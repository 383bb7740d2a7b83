#include "streaming/streaming_settings.h"

#include "gst/gst_holders.h"
#include "streaming/capture_queue_widening.h"

namespace {

// Each value's measurements are in docs/streaming.md, under the same heading.

// Capture device: block length, and what it may hold when the stream falls behind (µs).
constexpr gint64 CAPTURE_LATENCY_TIME_US = 5000;
constexpr gint64 CAPTURE_BUFFER_TIME_US = 20000;
// Clock: the pipeline runs on the system clock; the render device's opens only with the first sound.
constexpr gboolean CAPTURE_PROVIDES_CLOCK = FALSE;
constexpr gboolean RENDER_PROVIDES_CLOCK = FALSE;
// Capture device: stamps by the count of samples, so they run as evenly as the sound.
constexpr const char* CAPTURE_TIMESTAMPING = "skew";
// The queue after the capture device: while the render device opens, what waited longer than
// this is let go, not kept as delay; once a while of sound has flowed through it, only what
// waited longer than the wider bound (ns).
constexpr GstClockTime CAPTURE_QUEUE_LIMIT_NS = 10 * GST_MSECOND;
constexpr GstClockTime CAPTURE_QUEUE_FLOWING_LIMIT_NS = 40 * GST_MSECOND;
constexpr GstClockTime CAPTURE_QUEUE_FLOWING_AFTER_NS = 2 * GST_SECOND;

// Render device: block length, and the most it may queue ahead of the speakers (µs).
constexpr gint64 RENDER_LATENCY_TIME_US = 5000;
constexpr gint64 RENDER_BUFFER_TIME_US = 20000;
// Render device: plays each block as it arrives; the rate following keeps pace instead.
constexpr gboolean RENDER_SYNC_TO_CLOCK = FALSE;
// Render device: plays at once, without holding the graph's start until a first block has come
// (a sound server may pass the microphone's first sound most of a second after the start).
constexpr gboolean RENDER_WAITS_FOR_FIRST_BLOCK = FALSE;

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
    SetIfPresent(device, "async", RENDER_WAITS_FOR_FIRST_BLOCK);
}

const char CAPTURE_QUEUE_NAME[] = "capture-queue";

// Leaky downstream: a full queue lets its oldest block go for the newest. Only time bounds it;
// its limits by count and size are lifted.
void ApplyCaptureQueueSettings(GstElement* queue) {
    g_object_set(queue, "max-size-buffers", 0u, "max-size-bytes", 0u, nullptr);
    gst_util_set_object_arg(G_OBJECT(queue), "leaky", "downstream");
    WidenOnceSoundFlows(queue, CAPTURE_QUEUE_LIMIT_NS, CAPTURE_QUEUE_FLOWING_LIMIT_NS, CAPTURE_QUEUE_FLOWING_AFTER_NS);
}

// Rate following (docs/streaming.md, bench/README.md). 15 ms of silence ahead of the device's
// start, and silence in place of the sound until the first reading is taken (25 ms after the
// start) or the start is over (50 ms): then what waited beyond a delay of 5 ms from its stamp
// is left out of the sound's head before any of it is heard, as far as the device still holds
// 5 ms over the most that the server's reports said it had taken. The first second's readings
// are only averaged; what they say then is the delay from there on. The delay, what the device
// holds and how long the block waited before it came, stays within a tenth of a millisecond from
// block to block while each part swings by milliseconds, so the rate follows it, smoothed over
// 1 s, and follows the sound in hand (what the device holds, and what waits for it in the queue
// after the capture device when it is full) only across 10 s, for the capture device's stamps may
// run apart from its sound; the pace at which they do, followed over 60 s, makes up the lag of
// those 10 s behind it; a jump of over 1 ms from one block to the next is the stamps'. Within
// 3 ms, 5e-6 a millisecond, so that a wander of what is held moves the pitch by under 20 ppm;
// beyond, 1e-4 a millisecond more, each taken from what is over smoothed again over 5 s, for its
// wander over seconds would move the pitch by as many ppm a second. At most 0.2 %, and no faster
// than 20 ppm a second for the first 30 s, while the devices' ratio is learned: across them the
// sound in hand drifts along a line by the ratio (had the rate not moved), and where that is over
// 50 ppm from what the loop learned it is the ratio, and the rate goes there at the same pace.
// Where a third of the start's line drifts over 150 ppm from the whole (a block let go tilts the
// line, and the third it falls in far more), the middle of the thirds' drifts is the ratio. After
// that 1 ppm a second, which bends a 17 kHz tone in a 50 ms stretch 100 dB under it, and 3e-5 a
// millisecond beyond the band, so that the loop asks for no faster change than that. More than
// 20 ms over is cut out. A device that runs short skips ahead: the delay is raised 2.5 ms, and
// eased down again 0.01 ms a second (10 ppm, within the slow pace) after 30 s without.
const RateFollowingSettings RENDER_RATE_FOLLOWING = {5, 5, 5, 25, 50, 1000, 1, 10000, 60000, 3, 5e-6, 1e-4, 2e-3, 5000, 2e-5, 30000, 10000, 5e-5, 1.5e-4, 1e-6, 3e-5, 20, 15, 1000, 2.5, 30000, 0.01};
