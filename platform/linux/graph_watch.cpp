/*
 * Starts and ends the stream watch of a running graph; only linked filters with a named device are
 * listed for it.
 */
#include "device_filter.h"
#include "filter_graph.h"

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
    // The bus lets go of the watch first; otherwise a posting thread could call one already
    // destroyed.
    if (bus_) bus_->HandTo(nullptr);
    watch_.reset();
}
