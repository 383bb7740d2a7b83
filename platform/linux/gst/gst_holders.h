// Holders for GLib and GStreamer objects, so that no path leaks them.
#pragma once

#include <gst/audio/audio.h>
#include <gst/gst.h>

#include <memory>

// A std::unique_ptr skips its deleter when it holds null, so no deleter here ever sees a null
// pointer. The holder gives back exactly one reference: put in only a reference that is yours to
// drop, and take one first for a borrowed object.
struct GstObjectUnref {
    void operator()(gpointer object) const { gst_object_unref(object); }
};

template <typename T>
using GstHolder = std::unique_ptr<T, GstObjectUnref>;

struct GstCapsUnref {
    void operator()(GstCaps* caps) const { gst_caps_unref(caps); }
};

using GstCapsHolder = std::unique_ptr<GstCaps, GstCapsUnref>;

// For memory from GLib's own allocator, such as the strings its calls hand over; delete would not
// match it.
struct GFreeDeleter {
    void operator()(gpointer memory) const { g_free(memory); }
};

using GCharHolder = std::unique_ptr<gchar, GFreeDeleter>;

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};

using GErrorHolder = std::unique_ptr<GError, GErrorFree>;

// A GLib object that is no GStreamer object (a bus connection).
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

template <typename T>
using GObjectHolder = std::unique_ptr<T, GObjectUnref>;

// A new GVariant starts with a floating reference, which a call that consumes it takes over;
// holding it as well would drop that reference twice.
struct GVariantUnref {
    void operator()(GVariant* variant) const { g_variant_unref(variant); }
};

using GVariantHolder = std::unique_ptr<GVariant, GVariantUnref>;

struct GstAudioResamplerFree {
    void operator()(GstAudioResampler* resampler) const { gst_audio_resampler_free(resampler); }
};

using GstAudioResamplerHolder = std::unique_ptr<GstAudioResampler, GstAudioResamplerFree>;

struct GstAudioConverterFree {
    void operator()(GstAudioConverter* converter) const { gst_audio_converter_free(converter); }
};

using GstAudioConverterHolder = std::unique_ptr<GstAudioConverter, GstAudioConverterFree>;

// A structure has no reference count, so hold only one that no caps, event or message owns.
struct GstStructureFree {
    void operator()(GstStructure* structure) const { gst_structure_free(structure); }
};

using GstStructureHolder = std::unique_ptr<GstStructure, GstStructureFree>;
