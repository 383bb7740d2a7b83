// Keeps links made in PipeWire's graph going through the faults of a real machine, as the
// stream watch does for a pipeline. PipeWire's registry tells when one of the two nodes goes,
// its core when the connection is lost; either stops the sound, with one line on standard error
// that says why. Twice a second a stopped watch looks for both nodes again by name (connecting
// again first where the connection was lost); once both are there with their ports, it links them
// again, with another line once the sound flows. Standard output is never written.
#pragma once

#include <string>

#include "pipewire/node_links.h"
#include "pipewire/pipewire_session.h"

class LinkWatch final : public SessionListener {
public:
    // Made and ended with the session locked, once the links were asked for. The session and the
    // links outlive the watch; the names are the devices' display names.
    LinkWatch(PipeWireSession& session, NodeLinks& links, std::string captureName, std::string renderName);
    ~LinkWatch();
    LinkWatch(const LinkWatch&) = delete;
    LinkWatch& operator=(const LinkWatch&) = delete;

private:
    enum class Sound { Flowing, Stopped, Restarting };

    void GlobalRemoved(uint32_t id) override;
    void ConnectionLost(const std::string& reason) override;
    void Tick();
    void StopSound(const std::string& reason);
    void FollowRestart();
    void TryToRestart();

    PipeWireSession& session_;
    NodeLinks& links_;
    std::string captureName_;
    std::string renderName_;
    Sound sound_ = Sound::Flowing;
    // Links are let go on the watch's tick, never inside PipeWire's own events.
    bool dropDue_ = false;
    int restartTicks_ = 0;
    SessionTimer timer_;
};
