/*
 * Holds a GStreamer pipeline with the filters added to it, and starts the sound along one of two
 * paths. Where LinkPorts made a PortConnection, Run leaves the start to it and does not touch the
 * pipeline; otherwise Run starts the pipeline, learns the outcome from the GraphBus and puts a
 * StreamWatch on it. The connection and the bus keep plain pointers, to filters and to the watch,
 * so each must let go before what it points to is released.
 */
#include "graph/filter_graph.h"

#include <chrono>

#include "builtin_classes.h"
#include "com/com_ptr.h"
#include "graph/device_filter.h"
#include "gst/debug_category.h"
#include "gst/gstreamer_runtime.h"
#include "streaming/realtime_threads.h"

FilterGraph::FilterGraph(GstPipeline* pipeline) : pipeline_(pipeline) {}

FilterGraph::~FilterGraph() {
    // The connection must go while members_ still keeps its filters alive, and the watch before
    // the pipeline stops, or it would be told of that stop too.
    ports_.reset();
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
    // IUnknown is answered through IGraphBuilder because COM expects the same IUnknown pointer
    // from an object each time, and this class has two interface bases.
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

namespace {

// Four digits, as in "Speakers 0001".
std::u16string NumberedName(const std::u16string& base, unsigned number) {
    std::u16string digits;
    // Runs at least four times and on while digits remain: 12 becomes 0012, and 12345 keeps its
    // five digits.
    for (int place = 0; place < 4 || number; ++place, number /= 10) digits.insert(digits.begin(), u'0' + number % 10);
    return base + u" " + digits;
}

}  // namespace

bool FilterGraph::IsNameTaken(const std::u16string& name) const {
    for (const Member& member : members_) {
        if (member.name == name) return true;
    }
    return false;
}

// Numbers are put after the wanted name, not after the last attempt: with "Mic" and "Mic 0001"
// taken, the answer is "Mic 0002".
std::u16string FilterGraph::UniqueName(const std::u16string& wanted) const {
    std::u16string name = wanted;
    for (unsigned number = 1; IsNameTaken(name); ++number) name = NumberedName(wanted, number);
    return name;
}

HRESULT FilterGraph::AddFilter(IBaseFilter* pFilter, LPCWSTR pName) {
    if (!pFilter) return E_POINTER;
    DeviceFilter* own = nullptr;
    if (FAILED(pFilter->QueryInterface(IID_DeviceFilter, reinterpret_cast<void**>(&own)))) return E_INVALIDARG;
    ComPtr<DeviceFilter> filter = ComPtr<DeviceFilter>::Adopt(own);
    // A filter belongs to one graph at a time, so adding it twice to the same graph is refused as
    // well.
    if (filter->Graph()) return E_INVALIDARG;
    if (!gst_bin_add(GST_BIN(pipeline_.get()), GST_ELEMENT(filter->Bin()))) return E_FAIL;
    std::u16string wanted = pName ? pName : u"";
    std::u16string name = UniqueName(wanted);
    filter->JoinGraph(this);
    members_.push_back(Member{filter, name});
    return name == wanted ? S_OK : VFW_S_DUPLICATE_NAME;
}

HRESULT FilterGraph::LinkPorts(DeviceFilter* capture, DeviceFilter* render) {
    // S_FALSE sends FilterPin::Connect on to linking the pads.
    if (ports_) return S_FALSE;
    ports_ = PortConnection::Create(*capture, *render);
    return ports_ ? S_OK : S_FALSE;
}

bool FilterGraph::IsConnected(const DeviceFilter* filter) const {
    return gst_pad_is_linked(filter->Pad()) || (ports_ && ports_->Joins(filter));
}

void FilterGraph::ReleaseMembers() {
    for (Member& member : members_) {
        gst_bin_remove(GST_BIN(pipeline_.get()), GST_ELEMENT(member.filter->Bin()));
        // A caller may still hold the filter; without this it would point to a graph that is gone
        // and AddFilter would refuse it.
        member.filter->JoinGraph(nullptr);
    }
    members_.clear();
}

namespace {

// How long Run waits for the pipeline to play before it answers that it is still starting.
constexpr std::chrono::milliseconds START_LIMIT{2000};

}  // namespace

// A filter with nothing to stream to or from stays stopped: its device is not opened, and
// the graph does not wait for sound that can never reach it.
void FilterGraph::HoldBackUnconnectedFilters() {
    for (const Member& member : members_) {
        DeviceFilter* filter = member.filter.get();
        // Set afresh on each start through the pipeline, so a filter connected since the last Run
        // is unlocked again.
        gst_element_set_locked_state(GST_ELEMENT(filter->Bin()), !gst_pad_is_linked(filter->Pad()));
    }
}

HRESULT FilterGraph::Run() {
    if (ports_) {
        HRESULT hr = ports_->Run(START_LIMIT);
        GST_INFO("answers 0x%08x", static_cast<unsigned>(hr));
        return hr;
    }
    StopWatching();
    if (!bus_) bus_ = std::make_unique<GraphBus>(pipeline_.get());
    HoldBackUnconnectedFilters();
    // Must come before the state change, during which errors can already be recorded by the bus
    // handler.
    bus_->ForgetFailure();
    GstElement* pipeline = GST_ELEMENT(pipeline_.get());
    GstStateChangeReturn change = GST_STATE_CHANGE_FAILURE;
    RaiseThreadsStartedBy([&] { change = gst_element_set_state(pipeline, GST_STATE_PLAYING); });
    // An immediate failure needs no wait, since its error was recorded as it was posted.
    HRESULT hr = change == GST_STATE_CHANGE_FAILURE ? bus_->StartFailure() : bus_->WaitForStart(START_LIMIT);
    GST_INFO("answers 0x%08x", static_cast<unsigned>(hr));
    // A graph that cannot start lets its devices go at once.
    if (FAILED(hr)) {
        gst_element_set_state(pipeline, GST_STATE_NULL);
    } else {
        // S_FALSE is not a failure, so a pipeline still starting after 2000 ms is watched too.
        WatchStreaming();
    }
    return hr;
}

void FilterGraph::WatchStreaming() {
    std::vector<WatchedDevice> devices;
    for (const Member& member : members_) {
        DeviceFilter* filter = member.filter.get();
        if (filter->HasNamedDevice() && gst_pad_is_linked(filter->Pad())) devices.push_back(filter->Device());
    }
    watch_ = std::make_unique<StreamWatch>(pipeline_.get(), std::move(devices));
    bus_->HandTo(watch_.get());
}

void FilterGraph::StopWatching() {
    // HandTo waits for a message being passed to the watch, so only after it returns may the watch
    // be destroyed. Before the first Run there is no bus.
    if (bus_) bus_->HandTo(nullptr);
    watch_.reset();
}
