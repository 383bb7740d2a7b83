#include <chrono>

#include "device_filter.h"
#include "filter_graph.h"

namespace {

// How long Run waits for the pipeline to play before it answers that it is still starting.
constexpr std::chrono::milliseconds START_LIMIT{2000};

}  // namespace

// A filter with nothing to stream to or from stays stopped: its device is not opened, and
// the graph does not wait for sound that can never reach it.
void FilterGraph::HoldBackUnconnectedFilters() {
    for (const Member& member : members_) {
        DeviceFilter* filter = member.filter.get();
        gst_element_set_locked_state(GST_ELEMENT(filter->Bin()), !gst_pad_is_linked(filter->Pad()));
    }
}

HRESULT FilterGraph::Run() {
    StopWatching();
    if (!bus_) bus_ = std::make_unique<GraphBus>(pipeline_.get());
    HoldBackUnconnectedFilters();
    bus_->ForgetFailure();
    GstElement* pipeline = GST_ELEMENT(pipeline_.get());
    HRESULT hr = gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE
                     ? bus_->StartFailure()
                     : bus_->WaitForStart(START_LIMIT);
    // A graph that cannot start lets its devices go at once.
    if (FAILED(hr)) {
        gst_element_set_state(pipeline, GST_STATE_NULL);
    } else {
        WatchStreaming();
    }
    return hr;
}
