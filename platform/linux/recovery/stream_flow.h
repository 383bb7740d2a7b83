// Whether a device's stream still gives sound. PipeWire's stream elements stop without an
// error when the server goes (their stream falls back to unconnected and they give nothing
// more), so that only the end of their flow tells of it.
#pragma once

#include <gst/gst.h>

// Notes each block that leaves the element's source pad, from then on.
void WatchStreamFlow(GstElement* element);
// True where the element's flow is watched, it gave sound since it was last forgotten, and
// none for over the limit before nowUs (the monotonic clock's microseconds).
bool StreamFlowEnded(GstElement* element, gint64 nowUs);
// The stream starts again: until its next block, it has not ended.
void ForgetStreamFlow(GstElement* element);
