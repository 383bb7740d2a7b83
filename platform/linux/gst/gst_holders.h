// Holders for GLib and GStreamer objects, so that no path leaks them.
#pragma once

#include <gst/gst.h>

#include <memory>

struct GstObjectUnref {
    void operator()(gpointer object) const { gst_object_unref(object); }
};

template <typename T>
using GstHolder = std::unique_ptr<T, GstObjectUnref>;

struct GstCapsUnref {
    void operator()(GstCaps* caps) const { gst_caps_unref(caps); }
};

using GstCapsHolder = std::unique_ptr<GstCaps, GstCapsUnref>;

struct GFreeDeleter {
    void operator()(gpointer memory) const { g_free(memory); }
};

using GCharHolder = std::unique_ptr<gchar, GFreeDeleter>;
