// A pin connection made as links in PipeWire's own graph, where both devices are PipeWire nodes
// with ports of their kind. PipeWire then moves the sound itself, in its own cycle, converting
// format, channels and rate on the way; none of it passes through the process.
#pragma once

#include <chrono>
#include <memory>

#include "graph/device_filter.h"
#include "pipewire/node_links.h"
#include "pipewire/pipewire_session.h"
#include "recovery/link_watch.h"
#include "result_codes.h"

class PortConnection {
public:
    // None where either device is not such a node, or no PipeWire answers. The filters outlive
    // the connection.
    static std::unique_ptr<PortConnection> Create(const DeviceFilter& capture, const DeviceFilter& render);
    // Removes the links, and waits a bounded time for PipeWire to have done so.
    ~PortConnection();
    PortConnection(const PortConnection&) = delete;
    PortConnection& operator=(const PortConnection&) = delete;

    bool Joins(const DeviceFilter* filter) const { return filter == capture_ || filter == render_; }
    // Makes the links and waits up to the limit for the sound to flow: S_OK, S_FALSE while it is
    // still on its way, or why it cannot (and nothing is left linked). Links that were made are
    // watched from then on (link_watch.h); running again leaves them to the watch.
    HRESULT Run(std::chrono::milliseconds limit);

private:
    PortConnection(std::unique_ptr<PipeWireSession> session, const DeviceFilter& capture,
                   const DeviceFilter& render);

    std::unique_ptr<PipeWireSession> session_;
    const DeviceFilter* capture_;
    const DeviceFilter* render_;
    std::unique_ptr<NodeLinks> links_;
    std::unique_ptr<LinkWatch> watch_;
};
