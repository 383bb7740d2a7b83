#include <chrono>

#include "filter_graph.h"

namespace {

// How long Run waits for the pipeline to play before it answers that it is still starting.
constexpr std::chrono::milliseconds START_LIMIT{2000};

}  // namespace

HRESULT FilterGraph::Run() {
    if (!bus_) bus_ = std::make_unique<GraphBus>(pipeline_.get());
    bus_->ForgetFailure();
    GstElement* pipeline = GST_ELEMENT(pipeline_.get());
    HRESULT hr = gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE
                     ? bus_->StartFailure()
                     : bus_->WaitForStart(START_LIMIT);
    // A graph that cannot start lets its devices go at once.
    if (FAILED(hr)) gst_element_set_state(pipeline, GST_STATE_NULL);
    return hr;
}
