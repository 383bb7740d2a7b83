// The filter graph manager: a GStreamer pipeline behind IGraphBuilder and IMediaControl.
#pragma once

#include <gst/gst.h>

#include <memory>
#include <string>
#include <vector>

#include "com/com_object.h"
#include "com/com_ptr.h"
#include "directshow.h"
#include "graph/graph_bus.h"
#include "graph/port_connection.h"
#include "gst/gst_holders.h"
#include "recovery/stream_watch.h"

class DeviceFilter;

class FilterGraph final : public ComObject<IGraphBuilder, IMediaControl> {
public:
    static HRESULT Create(FilterGraph** ppGraph);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;

    // Only the platform's own filters can join; a name already taken is made unique and
    // answered with VFW_S_DUPLICATE_NAME.
    HRESULT STDMETHODCALLTYPE AddFilter(IBaseFilter* pFilter, LPCWSTR pName) override;
    // Waits a bounded time for the pipeline to play: S_FALSE when it is still on its way,
    // a failure code for why it could not start (and the pipeline is stopped again). A graph
    // that started is watched from then on (stream_watch.h).
    HRESULT STDMETHODCALLTYPE Run() override;

    GstPipeline* Pipeline() const { return pipeline_.get(); }

    // Connects two filters of the graph as links in PipeWire's graph where both devices are
    // PipeWire nodes with ports of their kind (port_connection.h): S_OK, or S_FALSE where they
    // are not, for their pads to be linked instead.
    HRESULT LinkPorts(DeviceFilter* capture, DeviceFilter* render);
    // Whether the filter's pin is connected, by its pad or by links.
    bool IsConnected(const DeviceFilter* filter) const;

private:
    explicit FilterGraph(GstPipeline* pipeline);
    ~FilterGraph() override;

    struct Member {
        ComPtr<DeviceFilter> filter;
        std::u16string name;
    };

    bool IsNameTaken(const std::u16string& name) const;
    std::u16string UniqueName(const std::u16string& wanted) const;
    // Takes every filter out of the pipeline and out of the graph.
    void ReleaseMembers();
    // Keeps each filter whose pin is joined to nothing out of the state changes.
    void HoldBackUnconnectedFilters();
    // Watches the started graph through the devices of the filters that stream.
    void WatchStreaming();
    // Ends the watch, so that the graph's state is its own again.
    void StopWatching();

    GstHolder<GstPipeline> pipeline_;
    // The filters in the graph, each held until the graph goes.
    std::vector<Member> members_;
    // Watches the pipeline from the first Run on.
    std::unique_ptr<GraphBus> bus_;
    // Keeps the sound going from a Run that started until the graph goes.
    std::unique_ptr<StreamWatch> watch_;
    // The pins connected as links in PipeWire's graph; none where they are linked by their pads.
    std::unique_ptr<PortConnection> ports_;
};
