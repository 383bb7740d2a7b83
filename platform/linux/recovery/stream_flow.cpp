#include "recovery/stream_flow.h"

#include <atomic>

#include "gst/gst_holders.h"

namespace {

// Blocks come every few milliseconds while a stream plays; a graph cycle missed now and then
// leaves a gap of that, not of a second.
constexpr gint64 FLOW_LIMIT_US = G_USEC_PER_SEC;
constexpr gint64 NO_BLOCK_YET = -1;

struct StreamFlow {
    std::atomic<gint64> lastBlockUs{NO_BLOCK_YET};
};

GQuark FlowQuark() { return g_quark_from_static_string("audio-passthrough-stream-flow"); }

StreamFlow* FlowOf(GstElement* element) {
    return static_cast<StreamFlow*>(g_object_get_qdata(G_OBJECT(element), FlowQuark()));
}

void ForgetFlow(gpointer flow) { delete static_cast<StreamFlow*>(flow); }

GstPadProbeReturn NoteBlock(GstPad*, GstPadProbeInfo*, gpointer data) {
    static_cast<StreamFlow*>(data)->lastBlockUs = g_get_monotonic_time();
    return GST_PAD_PROBE_OK;
}

}  // namespace

// The element owns the record; its pad, which the probe is on, goes with it.
void WatchStreamFlow(GstElement* element) {
    GstHolder<GstPad> pad(gst_element_get_static_pad(element, "src"));
    if (!pad || FlowOf(element)) return;
    auto* flow = new StreamFlow;
    g_object_set_qdata_full(G_OBJECT(element), FlowQuark(), flow, ForgetFlow);
    gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_BUFFER, NoteBlock, flow, nullptr);
}

bool StreamFlowEnded(GstElement* element, gint64 nowUs) {
    StreamFlow* flow = FlowOf(element);
    if (!flow) return false;
    gint64 last = flow->lastBlockUs;
    return last != NO_BLOCK_YET && nowUs - last > FLOW_LIMIT_US;
}

void ForgetStreamFlow(GstElement* element) {
    if (StreamFlow* flow = FlowOf(element)) flow->lastBlockUs = NO_BLOCK_YET;
}
