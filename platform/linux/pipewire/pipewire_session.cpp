/*
 * Mirrors the audio nodes and the ports that a PipeWire server announces, and tells a listener
 * when an object goes or the connection is lost. Open starts a thread loop and connects; from then
 * on registry events, handled on that thread, keep nodes_, ports_ and others_ current, and node
 * info events fill in the port counts. The loop's lock covers this state: the thread holds it
 * while it runs callbacks, and other threads must hold it to read or to wait in WaitUntil.
 */
#include "pipewire/pipewire_session.h"

#include <spa/utils/result.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "gst/debug_category.h"

namespace {

// A missing dictionary or key reads as an empty string, so callers can compare and search without
// a null check; NumberOf turns it into 0.
const char* Lookup(const spa_dict* props, const char* key) {
    const char* value = props ? spa_dict_lookup(props, key) : nullptr;
    return value ? value : "";
}

bool IsTrue(const char* value) { return std::strcmp(value, "true") == 0 || std::strcmp(value, "1") == 0; }

uint32_t NumberOf(const char* value) { return static_cast<uint32_t>(std::strtoul(value, nullptr, 10)); }

// Nodes whose class names sound: devices and the streams that feed them.
bool IsAudioNode(const spa_dict* props) { return std::strstr(Lookup(props, PW_KEY_MEDIA_CLASS), "Audio") != nullptr; }

// A port carries sound unless its format says otherwise (control messages, MIDI).
bool CarriesSound(const spa_dict* props) {
    const char* format = Lookup(props, PW_KEY_FORMAT_DSP);
    // A port that names no format counts as sound; "32 bit float mono audio" passes and "8 bit raw
    // midi" does not.
    return !IsTrue(Lookup(props, "port.control")) && (!*format || std::strstr(format, "audio") != nullptr);
}

void StartPipeWire() {
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

}  // namespace

// A node bound for its info, which counts its ports.
struct PipeWireSession::BoundNode {
    PipeWireSession* session = nullptr;
    pw_proxy* proxy = nullptr;
    spa_hook listener{};

    ~BoundNode() {
        spa_hook_remove(&listener);
        pw_proxy_destroy(proxy);
    }

    static void OnInfo(void* data, const pw_node_info* info) {
        auto* bound = static_cast<BoundNode*>(data);
        bound->session->TakeNodeInfo(info);
    }
};

PipeWireSession::PipeWireSession(PwThreadLoopHolder loop, PwContextHolder context)
    : loop_(std::move(loop)), context_(std::move(context)) {}

std::unique_ptr<PipeWireSession> PipeWireSession::Open(Deadline deadline) {
    StartPipeWire();
    PwThreadLoopHolder loop(pw_thread_loop_new("audio-passthrough", nullptr));
    if (!loop) return nullptr;
    PwContextHolder context(pw_context_new(pw_thread_loop_get_loop(loop.get()), nullptr, 0));
    if (!context) return nullptr;
    std::unique_ptr<PipeWireSession> session(new PipeWireSession(std::move(loop), std::move(context)));
    if (pw_thread_loop_start(session->loop_.get()) < 0) return nullptr;
    // Declared after the session, so that on a failed return the lock is released before the
    // session is destroyed: pw_thread_loop_stop joins the loop's thread and must not be called
    // with the lock held.
    SessionLock lock(*session);
    if (!session->Connect() || !session->WaitUntil(deadline, [&] { return session->Settled() || session->lost_; }) ||
        !session->Settled()) {
        GST_INFO("no PipeWire answers");
        return nullptr;
    }
    return session;
}

PipeWireSession::~PipeWireSession() {
    // Once the loop has stopped, nothing runs on the session's thread.
    pw_thread_loop_stop(loop_.get());
    Disconnect();
}

void PipeWireSession::Lock() { pw_thread_loop_lock(loop_.get()); }

void PipeWireSession::Unlock() { pw_thread_loop_unlock(loop_.get()); }

pw_loop* PipeWireSession::Loop() const { return pw_thread_loop_get_loop(loop_.get()); }

// Call with the lock held and not from the loop's thread. The timed wait gives the lock up while
// it sleeps, which lets callbacks change what done looks at. A wake says that something changed,
// not what, so done is asked again after it.
bool PipeWireSession::WaitUntil(Deadline deadline, const std::function<bool()>& done) {
    while (!done()) {
        auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        timespec until{};
        pw_thread_loop_get_time(loop_.get(), &until, left.count());
        pw_thread_loop_timed_wait_full(loop_.get(), &until);
    }
    return true;
}

void PipeWireSession::Wake() { pw_thread_loop_signal(loop_.get(), false); }

bool PipeWireSession::Roundtrip(Deadline deadline) {
    if (!Connected()) return false;
    roundtripDone_ = false;
    // The answer to a sync follows the server's handling of the requests sent before it. With the
    // lock held, OnDone cannot run before the number it compares with is stored.
    roundtripSeq_ = pw_core_sync(core_, PW_ID_CORE, 0);
    return WaitUntil(deadline, [this] { return roundtripDone_ || lost_; }) && roundtripDone_;
}

bool PipeWireSession::Connect() {
    PwPropertiesHolder properties(pw_properties_new(PW_KEY_APP_NAME, "audio-passthrough", nullptr));
    // The call takes the properties over, even when it fails, hence release().
    core_ = pw_context_connect(context_.get(), properties.release(), 0);
    if (!core_) {
        GST_DEBUG("PipeWire does not answer: %s", std::strerror(errno));
        return false;
    }
    static const pw_core_events coreEvents = [] {
        pw_core_events events{};
        events.version = PW_VERSION_CORE_EVENTS;
        events.done = OnDone;
        events.error = OnError;
        return events;
    }();
    pw_core_add_listener(core_, &coreListener_, &coreEvents, this);
    registry_ = pw_core_get_registry(core_, PW_VERSION_REGISTRY, 0);
    static const pw_registry_events registryEvents = {PW_VERSION_REGISTRY_EVENTS, OnGlobal, OnGlobalRemove};
    pw_registry_add_listener(registry_, &registryListener_, &registryEvents, this);
    lost_ = false;
    Settle(1);
    return true;
}

// Two round trips: the first brings every global, the second the info of the nodes bound on the way.
void PipeWireSession::Settle(int stage) {
    settled_ = false;
    settleStage_ = stage;
    settleSeq_ = pw_core_sync(core_, PW_ID_CORE, 0);
}

void PipeWireSession::Disconnect() {
    // Proxies belong to the core's connection, so the bound nodes and the registry are let go
    // before the core is disconnected. The null checks let this run after a Connect that failed,
    // or twice in a row.
    boundNodes_.clear();
    if (registry_) {
        spa_hook_remove(&registryListener_);
        pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry_));
        registry_ = nullptr;
    }
    if (core_) {
        spa_hook_remove(&coreListener_);
        pw_core_disconnect(core_);
        core_ = nullptr;
    }
    nodes_.clear();
    ports_.clear();
    others_.clear();
    settled_ = false;
}

bool PipeWireSession::Reconnect() {
    Disconnect();
    return Connect();
}

// The pointer leads into nodes_ and is good until the node is removed or the session disconnects,
// so use it under the lock.
const PipeWireNode* PipeWireSession::FindNode(const std::string& name, const std::string& serial) const {
    for (const auto& [id, node] : nodes_) {
        if (node.name == name && (serial.empty() || node.serial == serial)) return &node;
    }
    return nullptr;
}

bool PipeWireSession::HasGlobal(uint32_t id) const {
    return nodes_.count(id) || ports_.count(id) || others_.count(id);
}

// No value means the ports are not fully known yet, while an empty list is a node without such
// ports. A node that counts 2 outputs gives nothing while 1 has been announced. Control ports are
// included, since the node counts them too.
std::optional<std::vector<PipeWirePort>> PipeWireSession::PortsOf(uint32_t node, bool output) const {
    auto found = nodes_.find(node);
    if (found == nodes_.end()) return std::nullopt;
    const std::optional<uint32_t>& expected = output ? found->second.outputPorts : found->second.inputPorts;
    std::vector<PipeWirePort> ports;
    for (const auto& [id, port] : ports_) {
        if (port.node == node && port.output == output) ports.push_back(port);
    }
    if (!expected || ports.size() != *expected) return std::nullopt;
    // The order of the global ids need not be the order of the ports on the node.
    std::sort(ports.begin(), ports.end(), [](const PipeWirePort& a, const PipeWirePort& b) { return a.index < b.index; });
    return ports;
}

void PipeWireSession::AddGlobal(uint32_t id, const char* type, const spa_dict* props) {
    if (std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0 && IsAudioNode(props)) {
        // The port counts stay empty until the node's info arrives, which PortsOf takes as not
        // known yet.
        nodes_[id] = PipeWireNode{id, Lookup(props, PW_KEY_OBJECT_SERIAL), Lookup(props, PW_KEY_NODE_NAME), {}, {}};
        BindNode(id);
    } else if (std::strcmp(type, PW_TYPE_INTERFACE_Port) == 0) {
        PipeWirePort port;
        port.id = id;
        port.node = NumberOf(Lookup(props, PW_KEY_NODE_ID));
        port.index = NumberOf(Lookup(props, PW_KEY_PORT_ID));
        port.output = std::strcmp(Lookup(props, PW_KEY_PORT_DIRECTION), "out") == 0;
        port.monitor = IsTrue(Lookup(props, PW_KEY_PORT_MONITOR));
        port.audio = CarriesSound(props);
        port.channel = Lookup(props, PW_KEY_AUDIO_CHANNEL);
        port.name = Lookup(props, PW_KEY_PORT_NAME);
        ports_[id] = port;
    } else {
        others_.insert(id);
    }
}

void PipeWireSession::BindNode(uint32_t id) {
    auto bound = std::make_unique<BoundNode>();
    bound->session = this;
    bound->proxy = static_cast<pw_proxy*>(pw_registry_bind(registry_, id, PW_TYPE_INTERFACE_Node, PW_VERSION_NODE, 0));
    if (!bound->proxy) return;
    static const pw_node_events nodeEvents = [] {
        pw_node_events events{};
        events.version = PW_VERSION_NODE_EVENTS;
        events.info = BoundNode::OnInfo;
        return events;
    }();
    pw_proxy_add_object_listener(bound->proxy, &bound->listener, &nodeEvents, bound.get());
    boundNodes_[id] = std::move(bound);
}

void PipeWireSession::TakeNodeInfo(const pw_node_info* info) {
    auto found = nodes_.find(info->id);
    if (found == nodes_.end()) return;
    found->second.inputPorts = info->n_input_ports;
    found->second.outputPorts = info->n_output_ports;
    Wake();
}

void PipeWireSession::RemoveGlobal(uint32_t id) {
    // Erasing an id that a list does not hold does nothing, so the object's type need not be known
    // here.
    boundNodes_.erase(id);
    nodes_.erase(id);
    ports_.erase(id);
    others_.erase(id);
    // Told after the erasing, so that HasGlobal(id) is already false when the listener looks.
    if (listener_) listener_->GlobalRemoved(id);
    Wake();
}

void PipeWireSession::OnGlobal(void* data, uint32_t id, uint32_t, const char* type, uint32_t, const spa_dict* props) {
    static_cast<PipeWireSession*>(data)->AddGlobal(id, type, props);
}

void PipeWireSession::OnGlobalRemove(void* data, uint32_t id) { static_cast<PipeWireSession*>(data)->RemoveGlobal(id); }

void PipeWireSession::OnDone(void* data, uint32_t id, int seq) {
    auto* session = static_cast<PipeWireSession*>(data);
    if (id != PW_ID_CORE) return;
    if (seq == session->roundtripSeq_) session->roundtripDone_ = true;
    // If stage 1 waits for 7, the answer 7 sends a second sync and stores its number, say 8; the
    // answer 8 then sets settled_. The bind requests went out before that second sync, so the
    // nodes' info has arrived by then.
    if (seq == session->settleSeq_) {
        if (session->settleStage_ == 1) {
            session->Settle(2);
        } else {
            session->settled_ = true;
        }
    }
    session->Wake();
}

// An error on the core itself ends the connection; one on an object the process made is that
// object's own (its proxy is told too).
void PipeWireSession::OnError(void* data, uint32_t id, int, int res, const char* message) {
    auto* session = static_cast<PipeWireSession*>(data);
    // The first core error is the one reported; later ones would tell the listener of the same
    // loss again.
    if (id != PW_ID_CORE || session->lost_) return;
    session->lost_ = true;
    std::string reason = std::string(message ? message : "error") + " (" + spa_strerror(res) + ")";
    GST_INFO("PipeWire connection lost: %s", reason.c_str());
    if (session->listener_) session->listener_->ConnectionLost(reason);
    session->Wake();
}

SessionTimer::SessionTimer(PipeWireSession& session, std::chrono::milliseconds interval, std::function<void()> tick)
    : session_(session), tick_(std::move(tick)) {
    source_ = pw_loop_add_timer(session_.Loop(), OnExpired, this);
    if (!source_) return;
    // A timespec's nanoseconds must stay below one second, so 1500 ms is split into 1 s and
    // 500,000,000 ns.
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(interval);
    timespec every{static_cast<time_t>(seconds.count()),
                   static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(interval - seconds).count())};
    // The first tick comes one interval from now, as false makes the time relative, and the others
    // follow at the same spacing.
    pw_loop_update_timer(session_.Loop(), source_, &every, &every, false);
}

// The source holds this object's address, so it has to go with it; the session must outlive the
// timer, whose loop is used here.
SessionTimer::~SessionTimer() {
    if (source_) pw_loop_destroy_source(session_.Loop(), source_);
}

void SessionTimer::OnExpired(void* data, uint64_t) { static_cast<SessionTimer*>(data)->tick_(); }
