// The links that join a capture node's outputs to a render node's inputs, channel by channel
// (port_pairing.h), made through a session's connection. None is made to outlive the process's
// connection: PipeWire removes them when they are dropped and when the process ends, however it
// ends. Used with the session locked.
#pragma once

#include <pipewire/pipewire.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pipewire/node_choice.h"
#include "pipewire/pipewire_session.h"
#include "result_codes.h"

class NodeLinks {
public:
    NodeLinks(PipeWireSession& session, NodeChoice capture, NodeChoice render);
    // Drops the links.
    ~NodeLinks();
    NodeLinks(const NodeLinks&) = delete;
    NodeLinks& operator=(const NodeLinks&) = delete;

    // Whether both nodes are there, the ones the devices were listed as, with ports of their kind.
    bool Linkable() const;
    // Asks for every link in place of those held. sameNodes: only the nodes the devices were listed
    // as; otherwise any of their names (a device that came back is another node). S_OK once asked,
    // E_DEVICE_NOT_CONNECTED where a node or its ports are not there, VFW_E_NO_AUDIO_HARDWARE
    // without a connection.
    HRESULT Make(bool sameNodes);
    // S_OK once every link carries sound, S_FALSE while one is still on its way, otherwise why one
    // failed or went; E_DEVICE_NOT_CONNECTED with no links.
    HRESULT State() const;
    void Drop();

    // The two nodes linked last; none before the first Make.
    std::optional<uint32_t> CaptureNode() const { return captureNode_; }
    std::optional<uint32_t> RenderNode() const { return renderNode_; }

private:
    struct Link;
    struct NodePortsFound {
        uint32_t node;
        std::vector<PipeWirePort> ports;
    };

    std::optional<NodePortsFound> Find(const NodeChoice& choice, bool sameNode) const;
    void Ask(const NodePortsFound& capture, const PipeWirePort& output, const NodePortsFound& render,
             const PipeWirePort& input);

    PipeWireSession& session_;
    NodeChoice capture_;
    NodeChoice render_;
    std::vector<std::unique_ptr<Link>> links_;
    std::optional<uint32_t> captureNode_;
    std::optional<uint32_t> renderNode_;
};
