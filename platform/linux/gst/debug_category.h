// The layer's GStreamer debug category, "audio-passthrough": GST_DEBUG=audio-passthrough:5 tells
// what the layer did (devices looked up, links, state changes, rate following, recovery).
#pragma once

#include <gst/gst.h>

GstDebugCategory* LayerDebugCategory();

#undef GST_CAT_DEFAULT
#define GST_CAT_DEFAULT LayerDebugCategory()
