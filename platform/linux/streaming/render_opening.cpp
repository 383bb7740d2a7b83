#include "streaming/render_opening.h"

#include "gst/gst_holders.h"

namespace {

// A render device opens its stream when it learns the format. The capture device states the
// format at once, but a sound server may pass the first sound a second later, and a stream
// opened before its sound starts out behind. Measured on a private PulseAudio server, with
// each block played as it arrives: opened with the format, 11.7 ms from microphone to
// speakers; opened with the first block, 2.9 to 3.4 ms. (While blocks were played to the
// clock: first sound 650 to 1,100 ms after start and a delay from 10 to 58 ms, against first
// sound within 0 to 8 ms of the microphone's.) So the format waits at the device's pad and
// goes in just ahead of the first block: the stream opens as the sound arrives.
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
