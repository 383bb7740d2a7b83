#include "streaming/render_opening.h"

#include <memory>
#include <vector>

#include "gst/gst_holders.h"

namespace {

// A stream opened before its sound starts out behind, and a sound server may pass the first
// sound a second after the format: the format waits at the device's pad and goes in just ahead
// of the first block (docs/streaming.md). The sticky events that follow it (the segment, tags)
// wait behind it, so that the pad gets them in their order; they go in from the pad that feeds
// the device, as the block leaves it, since the device's pad wants its segment before a block
// reaches it.
struct HeldFormat {
    ~HeldFormat() {
        for (GstEvent* event : events) gst_event_unref(event);
    }

    // The format first, then what came after it, one of each type.
    std::vector<GstEvent*> events;
    bool passing = false;
    // The pad that feeds the device while it waits for sound there.
    GstPad* feedWatched = nullptr;
};

using SharedHeldFormat = std::shared_ptr<HeldFormat>;

void ForgetSharedHeldFormat(gpointer data) { delete static_cast<SharedHeldFormat*>(data); }

// A restated event takes the place of the one it restates.
void Hold(HeldFormat* held, GstEvent* event) {
    for (GstEvent*& waiting : held->events) {
        if (GST_EVENT_TYPE(waiting) == GST_EVENT_TYPE(event)) {
            gst_event_unref(waiting);
            waiting = event;
            return;
        }
    }
    held->events.push_back(event);
}

// Whether the format went in (the device opened its stream with it).
bool LetHeldEventsIn(GstPad* devicePad, HeldFormat* held) {
    std::vector<GstEvent*> events;
    events.swap(held->events);
    bool opening = false;
    held->passing = true;
    // A format the device refuses makes the block fail there, as it would have without the wait.
    for (GstEvent* event : events) {
        opening = opening || GST_EVENT_TYPE(event) == GST_EVENT_CAPS;
        gst_pad_send_event(devicePad, event);
    }
    held->passing = false;
    return opening;
}

bool WaitsBehindFormat(GstEvent* event) {
    return GST_EVENT_IS_STICKY(event) && GST_EVENT_IS_SERIALIZED(event) && GST_EVENT_TYPE(event) != GST_EVENT_EOS;
}

// On the pad that feeds the device: the first block lets what waited in ahead of it. The block
// itself is let go once the device has opened with it: while the device opened (tens of
// milliseconds on a busy machine), the capture device's queue let go of the blocks after it,
// and the sound would jump there; what comes next is whole from its start.
GstPadProbeReturn LetInAheadOfSound(GstPad* feed, GstPadProbeInfo* info, gpointer data) {
    HeldFormat* held = static_cast<SharedHeldFormat*>(data)->get();
    // A feed that was linked elsewhere since has nothing of the device's to let in.
    if (held->feedWatched != feed) return GST_PAD_PROBE_REMOVE;
    held->feedWatched = nullptr;
    GstHolder<GstPad> devicePad(gst_pad_get_peer(feed));
    bool opened = devicePad && !held->events.empty() && LetHeldEventsIn(devicePad.get(), held);
    if (!opened) return GST_PAD_PROBE_REMOVE;
    gst_pad_remove_probe(feed, GST_PAD_PROBE_INFO_ID(info));
    return GST_PAD_PROBE_DROP;
}

void WatchFeedForSound(GstPad* devicePad, const SharedHeldFormat& held) {
    GstHolder<GstPad> feed(gst_pad_get_peer(devicePad));
    if (!feed || held->feedWatched == feed.get()) return;
    held->feedWatched = feed.get();
    gst_pad_add_probe(feed.get(), static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                      LetInAheadOfSound, new SharedHeldFormat(held), ForgetSharedHeldFormat);
}

// On the device's pad: the format and what follows it wait there.
GstPadProbeReturn HoldFormatUntilSound(GstPad* devicePad, GstPadProbeInfo* info, gpointer data) {
    const SharedHeldFormat& held = *static_cast<SharedHeldFormat*>(data);
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (held->passing) return GST_PAD_PROBE_OK;
    bool holding = !held->events.empty();
    if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS || (holding && WaitsBehindFormat(event))) {
        Hold(held.get(), event);
        WatchFeedForSound(devicePad, held);
        return GST_PAD_PROBE_HANDLED;
    }
    // The end of the stream comes after what waited; a flush leaves it waiting.
    if (holding && GST_EVENT_TYPE(event) == GST_EVENT_EOS) LetHeldEventsIn(devicePad, held.get());
    return GST_PAD_PROBE_OK;
}

}  // namespace

void OpenRenderDeviceWithFirstSound(GstElement* device) {
    GstHolder<GstPad> pad(gst_element_get_static_pad(device, "sink"));
    if (!pad) return;
    gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, HoldFormatUntilSound,
                      new SharedHeldFormat(std::make_shared<HeldFormat>()), ForgetSharedHeldFormat);
}
