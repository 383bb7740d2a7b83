/*
 * Connects a capture filter's pin to a render filter's pin within one graph. Connect first checks
 * that both pins are the platform's own, share a graph, have the right directions and are free. It
 * then lets the graph try links between PipeWire nodes, and links the two ghost pads only when the
 * graph answers S_FALSE.
 */
#include "graph/filter_pin.h"

#include "graph/filter_graph.h"
#include "gst/debug_category.h"

namespace {

// The default case takes in the remaining refusals, such as a scheduling mismatch or a pad's own
// link function saying no.
HRESULT ResultFromPadLink(GstPadLinkReturn link) {
    switch (link) {
        case GST_PAD_LINK_OK:
            return S_OK;
        case GST_PAD_LINK_WRONG_HIERARCHY:
            return VFW_E_NOT_IN_GRAPH;
        case GST_PAD_LINK_WAS_LINKED:
            return VFW_E_ALREADY_CONNECTED;
        case GST_PAD_LINK_WRONG_DIRECTION:
            return VFW_E_INVALID_DIRECTION;
        case GST_PAD_LINK_NOFORMAT:
            return VFW_E_NO_ACCEPTABLE_TYPES;
        default:
            return E_FAIL;
    }
}

}  // namespace

FilterPin::FilterPin(DeviceFilter* filter) : filter_(ComPtr<DeviceFilter>::Share(filter)) {}

HRESULT FilterPin::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IPin) return Give(static_cast<IPin*>(this), ppv);
    // Gives out the class itself instead of an interface, which lets Connect reach the other pin's
    // filter_.
    if (riid == IID_FilterPin) return Give(this, ppv);
    // Neither IAMStreamConfig nor IAMBufferNegotiation: the stream sets its own short blocks
    // (streaming_settings.cpp), so a caller's suggestion of buffers has nothing to change.
    *ppv = nullptr;
    return E_NOINTERFACE;
}

PIN_DIRECTION FilterPin::Direction() const {
    // Seen from the graph: a capture filter sends sound into it, so its pin is an output.
    return filter_->Role() == FilterRole::Capture ? PINDIR_OUTPUT : PINDIR_INPUT;
}

HRESULT FilterPin::Connect(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt) {
    if (!pReceivePin) return E_POINTER;
    if (pmt) return E_NOTIMPL;
    FilterPin* own = nullptr;
    // A pin of another implementation cannot belong to a graph of ours.
    if (FAILED(pReceivePin->QueryInterface(IID_FilterPin, reinterpret_cast<void**>(&own)))) return VFW_E_NOT_IN_GRAPH;
    ComPtr<FilterPin> receiver = ComPtr<FilterPin>::Adopt(own);
    FilterGraph* graph = filter_->Graph();
    // The null check is needed besides the comparison, as two filters outside a graph would
    // compare equal.
    if (!graph || graph != receiver->filter_->Graph()) return VFW_E_NOT_IN_GRAPH;
    if (Direction() != PINDIR_OUTPUT || receiver->Direction() != PINDIR_INPUT) return VFW_E_INVALID_DIRECTION;
    if (graph->IsConnected(filter_.get()) || graph->IsConnected(receiver->filter_.get())) return VFW_E_ALREADY_CONNECTED;
    HRESULT hr = graph->LinkPorts(filter_.get(), receiver->filter_.get());
    // Only S_FALSE goes on to the pads; S_OK means the links already stand for the connection.
    if (hr != S_FALSE) return hr;
    GstPad* source = filter_->Pad();
    GstPad* sink = receiver->filter_->Pad();
    GstPadLinkReturn linked = gst_pad_link(source, sink);
    GST_INFO("link %s:%s to %s:%s: %s", GST_DEBUG_PAD_NAME(source), GST_DEBUG_PAD_NAME(sink),
             gst_pad_link_get_name(linked));
    return ResultFromPadLink(linked);
}
