// The layer's connection to PipeWire. A thread of its own runs PipeWire's loop, and what the
// registry tells of the graph's audio nodes and their ports is kept up to date there. Every call
// but Open and the destructor is made with the session locked (SessionLock), from any thread;
// PipeWire's events, the session's timers and its listener run on the session's thread, locked.
#pragma once

#include <pipewire/pipewire.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pipewire/pipewire_holders.h"

struct PipeWirePort {
    uint32_t id = 0;
    uint32_t node = 0;
    // Its place among its node's ports of its direction.
    uint32_t index = 0;
    bool output = false;
    // An output of a sink that gives what the sink plays.
    bool monitor = false;
    // Carries sound, not control messages or MIDI.
    bool audio = true;
    // "FL", "MONO", ...; empty where the port names no position.
    std::string channel;
    std::string name;
};

struct PipeWireNode {
    uint32_t id = 0;
    std::string serial;
    std::string name;
    // How many ports the node has of each direction, by its own info; none until that comes.
    std::optional<uint32_t> inputPorts;
    std::optional<uint32_t> outputPorts;
};

// Told, on the session's thread, what happens to the graph.
class SessionListener {
public:
    virtual void GlobalRemoved(uint32_t id) = 0;
    // The connection to PipeWire ended; reason says why, in PipeWire's words.
    virtual void ConnectionLost(const std::string& reason) = 0;

protected:
    ~SessionListener() = default;
};

class PipeWireSession {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    // A session connected to this user's PipeWire, with what its registry lists read; none when
    // no PipeWire answers by the deadline.
    static std::unique_ptr<PipeWireSession> Open(Deadline deadline);
    // Unlocked. Ends the connection: whatever the process made through it goes with it.
    ~PipeWireSession();
    PipeWireSession(const PipeWireSession&) = delete;
    PipeWireSession& operator=(const PipeWireSession&) = delete;

    void Lock();
    void Unlock();
    // Waits, unlocked meanwhile, until done() holds or the deadline passes; whether it holds.
    bool WaitUntil(Deadline deadline, const std::function<bool()>& done);
    // Wakes whoever waits, to look at what they wait for again.
    void Wake();
    // Waits until PipeWire has answered everything asked of it so far; false by the deadline.
    bool Roundtrip(Deadline deadline);

    bool Connected() const { return core_ != nullptr && !lost_; }
    // Whether the registry has said all it had to say since the connection was made.
    bool Settled() const { return Connected() && settled_; }
    // A new connection in place of one that was lost; false when PipeWire does not answer. The
    // registry then settles by itself.
    bool Reconnect();

    // The node of that name, and of that serial unless none is given.
    const PipeWireNode* FindNode(const std::string& name, const std::string& serial) const;
    bool HasGlobal(uint32_t id) const;
    // The node's ports of one direction in their order; none until all of them are known.
    std::optional<std::vector<PipeWirePort>> PortsOf(uint32_t node, bool output) const;

    pw_core* Core() const { return core_; }
    pw_loop* Loop() const;
    void SetListener(SessionListener* listener) { listener_ = listener; }

private:
    struct BoundNode;

    PipeWireSession(PwThreadLoopHolder loop, PwContextHolder context);

    bool Connect();
    void Disconnect();
    void Settle(int stage);
    void AddGlobal(uint32_t id, const char* type, const spa_dict* props);
    void RemoveGlobal(uint32_t id);
    void BindNode(uint32_t id);
    void TakeNodeInfo(const pw_node_info* info);

    static void OnGlobal(void* data, uint32_t id, uint32_t permissions, const char* type, uint32_t version,
                         const spa_dict* props);
    static void OnGlobalRemove(void* data, uint32_t id);
    static void OnDone(void* data, uint32_t id, int seq);
    static void OnError(void* data, uint32_t id, int seq, int res, const char* message);

    PwThreadLoopHolder loop_;
    PwContextHolder context_;
    pw_core* core_ = nullptr;
    pw_registry* registry_ = nullptr;
    spa_hook coreListener_{};
    spa_hook registryListener_{};
    bool lost_ = false;
    bool settled_ = false;
    int settleStage_ = 0;
    int settleSeq_ = -1;
    int roundtripSeq_ = -1;
    bool roundtripDone_ = false;
    std::map<uint32_t, PipeWireNode> nodes_;
    std::map<uint32_t, PipeWirePort> ports_;
    // Every other global the registry lists (links among them), by id alone.
    std::set<uint32_t> others_;
    std::map<uint32_t, std::unique_ptr<BoundNode>> boundNodes_;
    SessionListener* listener_ = nullptr;
};

// Holds the session locked for as long as it lives.
class SessionLock {
public:
    explicit SessionLock(PipeWireSession& session) : session_(session) { session_.Lock(); }
    ~SessionLock() { session_.Unlock(); }
    SessionLock(const SessionLock&) = delete;
    SessionLock& operator=(const SessionLock&) = delete;

private:
    PipeWireSession& session_;
};

// Calls tick every interval on the session's thread, from its making (locked) to its end (locked).
class SessionTimer {
public:
    SessionTimer(PipeWireSession& session, std::chrono::milliseconds interval, std::function<void()> tick);
    ~SessionTimer();
    SessionTimer(const SessionTimer&) = delete;
    SessionTimer& operator=(const SessionTimer&) = delete;

private:
    static void OnExpired(void* data, uint64_t expirations);

    PipeWireSession& session_;
    std::function<void()> tick_;
    spa_source* source_ = nullptr;
};
