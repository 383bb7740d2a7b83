#include "streaming/capture_queue_widening.h"

#include "gst/debug_category.h"
#include "gst/gst_holders.h"

namespace {

struct Widening {
    GstElement* queue;
    GstClockTime startLimit;
    GstClockTime flowingLimit;
    GstClockTime flowingAfter;
    GstClockTime passed = 0;
    bool widened = false;
};

void ForgetWidening(gpointer data) { delete static_cast<Widening*>(data); }

void SetLimit(GstElement* queue, GstClockTime limit) { g_object_set(queue, "max-size-time", limit, nullptr); }

// Runs on the queue's own thread as it hands sound on, outside the queue's lock.
GstPadProbeReturn FollowFlow(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* widening = static_cast<Widening*>(data);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_STREAM_START && widening->widened) {
            widening->passed = 0;
            widening->widened = false;
            SetLimit(widening->queue, widening->startLimit);
        }
        return GST_PAD_PROBE_OK;
    }
    GstBuffer* block = GST_PAD_PROBE_INFO_BUFFER(info);
    if (widening->widened || !GST_BUFFER_DURATION_IS_VALID(block)) return GST_PAD_PROBE_OK;
    widening->passed += GST_BUFFER_DURATION(block);
    if (widening->passed >= widening->flowingAfter) {
        widening->widened = true;
        SetLimit(widening->queue, widening->flowingLimit);
        GST_INFO_OBJECT(widening->queue, "sound flows: what waits is let go only past %" GST_TIME_FORMAT,
                        GST_TIME_ARGS(widening->flowingLimit));
    }
    return GST_PAD_PROBE_OK;
}

}  // namespace

void WidenOnceSoundFlows(GstElement* queue, GstClockTime startLimit, GstClockTime flowingLimit,
                         GstClockTime flowingAfter) {
    GstHolder<GstPad> pad(gst_element_get_static_pad(queue, "src"));
    if (!pad) return;
    SetLimit(queue, startLimit);
    auto* widening = new Widening{queue, startLimit, flowingLimit, flowingAfter};
    gst_pad_add_probe(pad.get(), static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                      FollowFlow, widening, ForgetWidening);
}
