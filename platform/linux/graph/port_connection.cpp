/*
 * Connects two filters' PipeWire nodes through a session of its own. Create answers null where
 * that cannot be done, Run makes the links and waits for them to settle, and a LinkWatch then
 * takes over. While the links are pending their state is S_FALSE.
 */
#include "graph/port_connection.h"

#include "gst/debug_category.h"

namespace {

using Clock = std::chrono::steady_clock;

// A PipeWire of this user's answers within milliseconds; one that has not within this is taken
// to be away, and the devices are played through its PulseAudio server instead.
constexpr std::chrono::milliseconds ANSWER_LIMIT{1000};

}  // namespace

PortConnection::PortConnection(std::unique_ptr<PipeWireSession> session, const DeviceFilter& capture,
                               const DeviceFilter& render)
    : session_(std::move(session)),
      capture_(&capture),
      render_(&render),
      links_(std::make_unique<NodeLinks>(*session_, *capture.Node(), *render.Node())) {}

std::unique_ptr<PortConnection> PortConnection::Create(const DeviceFilter& capture, const DeviceFilter& render) {
    // The constructor dereferences both nodes, so they must be known here.
    if (!capture.Node() || !render.Node()) return nullptr;
    std::unique_ptr<PipeWireSession> session = PipeWireSession::Open(Clock::now() + ANSWER_LIMIT);
    if (!session) return nullptr;
    std::unique_ptr<PortConnection> connection(new PortConnection(std::move(session), capture, render));
    // Declared after the connection and so released first, which matters when null is returned:
    // the connection's destructor takes this lock itself.
    SessionLock lock(*connection->session_);
    if (!connection->links_->Linkable()) {
        GST_INFO("%s and %s have no ports to link", capture.Node()->name.c_str(), render.Node()->name.c_str());
        return nullptr;
    }
    GST_INFO("%s and %s connect as links in PipeWire's graph", capture.Node()->name.c_str(),
             render.Node()->name.c_str());
    return connection;
}

PortConnection::~PortConnection() {
    {
        SessionLock lock(*session_);
        // The watch refers to the links, so it goes before they are dropped.
        watch_.reset();
        links_->Drop();
        session_->Roundtrip(Clock::now() + ANSWER_LIMIT);
        links_.reset();
    }
    // Last, once the links are gone and the lock on the session has been released.
    session_.reset();
}

HRESULT PortConnection::Run(std::chrono::milliseconds limit) {
    SessionLock lock(*session_);
    if (watch_) return S_OK;
    HRESULT hr = links_->Make(true);
    if (SUCCEEDED(hr)) {
        session_->WaitUntil(Clock::now() + limit, [this] { return links_->State() != S_FALSE; });
        hr = links_->State();
    }
    // Reached by links that could not be made and by those that failed while waiting. No watch is
    // set, so a later Run tries afresh.
    if (FAILED(hr)) {
        links_->Drop();
        return hr;
    }
    watch_ = std::make_unique<LinkWatch>(*session_, *links_, capture_->DeviceName(), render_->DeviceName());
    return hr;
}
