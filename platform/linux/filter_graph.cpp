/*
 * Creates a graph around a new, empty pipeline and gives out its COM interfaces. GStreamer is
 * started before the pipeline is made, and a failure on the way leaves the caller with no graph.
 */
#include "filter_graph.h"

#include "builtin_classes.h"
#include "com_ptr.h"
#include "device_filter.h"
#include "gstreamer_runtime.h"

FilterGraph::FilterGraph(GstPipeline* pipeline) : pipeline_(pipeline) {}

FilterGraph::~FilterGraph() {
    // The watch ends before the pipeline stops, and the members leave only once it has stopped.
    StopWatching();
    gst_element_set_state(GST_ELEMENT(pipeline_.get()), GST_STATE_NULL);
    ReleaseMembers();
}

HRESULT FilterGraph::Create(FilterGraph** ppGraph) {
    *ppGraph = nullptr;
    HRESULT hr = StartGStreamer();
    if (FAILED(hr)) return hr;
    GstElement* pipeline = gst_pipeline_new(nullptr);
    if (!pipeline) return E_OUTOFMEMORY;
    *ppGraph = new FilterGraph(GST_PIPELINE(gst_object_ref_sink(pipeline)));
    return S_OK;
}

HRESULT FilterGraph::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IFilterGraph || riid == IID_IGraphBuilder) {
        return Give(static_cast<IGraphBuilder*>(this), ppv);
    }
    if (riid == IID_IMediaControl) return Give(static_cast<IMediaControl*>(this), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT CreateFilterGraph(REFIID riid, void** ppv) {
    FilterGraph* graph = nullptr;
    HRESULT hr = FilterGraph::Create(&graph);
    if (FAILED(hr)) return hr;
    ComPtr<FilterGraph> holder = ComPtr<FilterGraph>::Adopt(graph);
    return holder->QueryInterface(riid, ppv);
}
