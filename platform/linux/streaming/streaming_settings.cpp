#include "streaming/streaming_settings.h"

#include "gst/gst_holders.h"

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
// The queue after the capture device: what waited longer than this is let go, not kept as delay (ns).
constexpr guint64 CAPTURE_QUEUE_LIMIT_NS = 10 * GST_MSECOND;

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

// Leaky downstream: a full queue lets its oldest block go for the newest. Only time bounds it;
// its limits by count and size are lifted.
void ApplyCaptureQueueSettings(GstElement* queue) {
    g_object_set(queue, "max-size-buffers", 0u, "max-size-bytes", 0u, "max-size-time", CAPTURE_QUEUE_LIMIT_NS,
                 nullptr);
    gst_util_set_object_arg(G_OBJECT(queue), "leaky", "downstream");
}

// Rate following (docs/streaming.md, bench/README.md). Three blocks' length (15 ms) of silence
// ahead of the first sound: the server takes its first 5 ms at once, and with less in hand the
// device skipped ahead by a block early in most starts (29 of 40 at 10 ms, 0 of 40 at 15). From
// the first reading taken (25 ms after the start) until 50 ms, a block's wait from its stamp to
// the speakers over 5 ms is held back and cut out in one join, as far as the device still holds,
// when each block comes, 5 ms over the most that the server's reports said it had taken (at
// 3 ms, gaps in 6 of 40 starts at 44.1 kHz where a later report said more; at 5, none in 40 at
// each rate) and a block's length at least. The first second's readings are only averaged;
// where they end is what the device holds from then on, eased without a cut: the readings
// wander by a millisecond or two over seconds. Readings smoothed over 4 s. Within 3 ms of it,
// 5e-6 a millisecond, so that the wander moves the pitch by under 20 ppm; beyond, 1e-4 a
// millisecond more, so that devices far apart are caught up in a few minutes. At most 0.2 %;
// more than 5 ms over is cut out.
const RateFollowingSettings RENDER_RATE_FOLLOWING = {5, 5, 5, 25, 50, 4000, 3, 5e-6, 1e-4, 2e-3, 5, 15, 1000};
