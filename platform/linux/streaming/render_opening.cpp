#include "streaming/render_opening.h"

#include "gst/gst_holders.h"

namespace {

// A stream opened before its sound starts out behind, and a sound server may pass the first
// sound a second after the format: the format waits at the device's pad and goes in just ahead
// of the first block (docs/streaming.md).
struct HeldFormat {
    GstEvent* caps = nullptr;
    bool passing = false;
};

void ForgetHeldFormat(gpointer data) {
    auto* held = static_cast<HeldFormat*>(data);
    if (held->caps) gst_event_unref(held->caps);
    delete held;
}

GstPadProbeReturn HoldFormatUntilSound(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    auto* held = static_cast<HeldFormat*>(data);
    if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS || held->passing) return GST_PAD_PROBE_OK;
        if (held->caps) gst_event_unref(held->caps);
        held->caps = event;
        return GST_PAD_PROBE_HANDLED;
    }
    if (held->caps) {
        GstEvent* caps = held->caps;
        held->caps = nullptr;
        held->passing = true;
        // A format the device refuses makes the block fail there, as it would have without the wait.
        gst_pad_send_event(pad, caps);
        held->passing = false;
    }
    return GST_PAD_PROBE_OK;
}

}  // namespace

void OpenRenderDeviceWithFirstSound(GstElement* device) {
    GstHolder<GstPad> pad(gst_element_get_static_pad(device, "sink"));
    if (!pad) return;
    gst_pad_add_probe(pad.get(),
                      static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_BUFFER |
                                                   GST_PAD_PROBE_TYPE_BUFFER_LIST),
                      HoldFormatUntilSound, new HeldFormat, ForgetHeldFormat);
}
