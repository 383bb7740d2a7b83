/*
 * Finds the two nodes' ports in the session's lists, pairs them by channel and asks PipeWire for a
 * link per pair. Make only sends the requests; the outcomes come later as proxy and link events on
 * the session's thread, which record them in the Link objects and wake whoever waits on the
 * session. State then folds those records into one result. Both threads touch the records, which
 * is why the session's lock is needed around these calls.
 */
#include "pipewire/node_links.h"

#include <cerrno>
#include <string>

#include "gst/debug_category.h"
#include "pipewire/link_result.h"
#include "pipewire/port_pairing.h"

// One link asked for, as PipeWire tells of it.
struct NodeLinks::Link {
    std::string description;
    pw_proxy* proxy = nullptr;
    spa_hook proxyListener{};
    spa_hook linkListener{};
    PipeWireSession* session = nullptr;
    bool made = false;
    // Linked already by another client: it carries the sound, and is not ours to remove.
    bool shared = false;
    // Removed by PipeWire since it was made: its port went, or another client removed it.
    bool removed = false;
    pw_link_state state = PW_LINK_STATE_INIT;
    HRESULT failure = S_OK;

    ~Link() { Forget(); }

    // PipeWire removes a link when its maker lets go of it.
    void Forget() {
        // OnDestroy leaves proxy null, so nothing is destroyed twice after the connection has
        // ended. Below, the hooks go before the proxy, so that OnDestroy does not run for a
        // removal made here.
        if (!proxy) return;
        spa_hook_remove(&linkListener);
        spa_hook_remove(&proxyListener);
        pw_proxy_destroy(proxy);
        proxy = nullptr;
        if (made && !removed) GST_INFO("link %s removed", description.c_str());
    }

    static void OnBound(void* data, uint32_t globalId) {
        auto* link = static_cast<Link*>(data);
        link->made = true;
        GST_INFO("link %s made (%u)", link->description.c_str(), globalId);
    }

    static void OnRemoved(void* data) {
        auto* link = static_cast<Link*>(data);
        if (link->made && !link->removed) GST_INFO("link %s removed by PipeWire", link->description.c_str());
        // Stays false for a link that was refused or shared, as its proxy's removal is no loss of
        // a link: one that was there already keeps reading as S_OK in State.
        link->removed = link->made;
        link->session->Wake();
    }

    static void OnError(void* data, int, int res, const char* message) {
        auto* link = static_cast<Link*>(data);
        if (res == -EEXIST) {
            link->shared = true;
            GST_INFO("link %s was there already", link->description.c_str());
        } else {
            link->failure = ResultFromLinkError(res);
            GST_WARNING("link %s refused: %s", link->description.c_str(), message ? message : "");
        }
        link->session->Wake();
    }

    // The core frees the proxy when its connection ends.
    static void OnDestroy(void* data) {
        auto* link = static_cast<Link*>(data);
        spa_hook_remove(&link->linkListener);
        spa_hook_remove(&link->proxyListener);
        link->proxy = nullptr;
    }

    static void OnInfo(void* data, const pw_link_info* info) {
        auto* link = static_cast<Link*>(data);
        // Info also comes for other changes, such as the format; without this check they would log
        // the state again and wake waiters for nothing.
        if (!(info->change_mask & PW_LINK_CHANGE_MASK_STATE)) return;
        link->state = info->state;
        GST_DEBUG("link %s %s", link->description.c_str(), pw_link_state_as_string(info->state));
        if (info->state == PW_LINK_STATE_ERROR) {
            GST_WARNING("link %s failed: %s", link->description.c_str(), info->error ? info->error : "");
            link->failure = VFW_E_NO_ACCEPTABLE_TYPES;
        }
        link->session->Wake();
    }

    HRESULT State() const {
        // The failure comes first, as it says more than the missing proxy that may follow it.
        // S_FALSE covers the states on the way to ACTIVE, such as negotiating or paused.
        if (FAILED(failure)) return failure;
        if (removed || (!proxy && !shared)) return E_DEVICE_NOT_CONNECTED;
        return shared || state == PW_LINK_STATE_ACTIVE ? S_OK : S_FALSE;
    }
};

NodeLinks::NodeLinks(PipeWireSession& session, NodeChoice capture, NodeChoice render)
    : session_(session), capture_(std::move(capture)), render_(std::move(render)) {}

NodeLinks::~NodeLinks() { Drop(); }

namespace {

// PortsOf has already picked the direction, so a sink's inputs need just the sound check; among
// outputs, the monitor flag tells a sink's monitor ports from a source's own.
bool IsWanted(const PipeWirePort& port, NodePorts ports) {
    if (!port.audio) return false;
    if (ports == NodePorts::Playback) return true;
    return port.monitor == (ports == NodePorts::Monitor);
}

std::string PortText(const PipeWirePort& port) { return port.name.empty() ? std::to_string(port.id) : port.name; }

}  // namespace

std::optional<NodeLinks::NodePortsFound> NodeLinks::Find(const NodeChoice& choice, bool sameNode) const {
    // An empty serial accepts a node of that name whatever its serial.
    const PipeWireNode* node = session_.FindNode(choice.name, sameNode ? choice.serial : std::string());
    if (!node) return std::nullopt;
    // Capture and monitor ports are both outputs. PortsOf gives nothing until the node's ports are
    // all listed, so a stereo node with one port announced so far counts as not found rather than
    // being half linked.
    std::optional<std::vector<PipeWirePort>> ports = session_.PortsOf(node->id, choice.ports != NodePorts::Playback);
    if (!ports) return std::nullopt;
    NodePortsFound found{node->id, {}};
    for (const PipeWirePort& port : *ports) {
        if (IsWanted(port, choice.ports)) found.ports.push_back(port);
    }
    if (found.ports.empty()) return std::nullopt;
    return found;
}

bool NodeLinks::Linkable() const {
    return session_.Settled() && Find(capture_, true) && Find(render_, true);
}

HRESULT NodeLinks::Make(bool sameNodes) {
    // The old links go first, so a Make that fails leaves none, and State then answers
    // E_DEVICE_NOT_CONNECTED.
    Drop();
    if (!session_.Connected()) return VFW_E_NO_AUDIO_HARDWARE;
    std::optional<NodePortsFound> capture = Find(capture_, sameNodes);
    std::optional<NodePortsFound> render = Find(render_, sameNodes);
    if (!capture || !render) return E_DEVICE_NOT_CONNECTED;
    captureNode_ = capture->node;
    renderNode_ = render->node;
    std::vector<std::string> outputs, inputs;
    for (const PipeWirePort& port : capture->ports) outputs.push_back(port.channel);
    for (const PipeWirePort& port : render->ports) inputs.push_back(port.channel);
    // The pairs are indices into the two channel lists, which were filled in the order of the
    // ports and so index capture->ports and render->ports as well.
    for (const auto& [output, input] : PairPorts(outputs, inputs)) {
        Ask(*capture, capture->ports[output], *render, render->ports[input]);
    }
    return S_OK;
}

void NodeLinks::Ask(const NodePortsFound& capture, const PipeWirePort& output, const NodePortsFound& render,
                    const PipeWirePort& input) {
    auto link = std::make_unique<Link>();
    link->session = &session_;
    link->description = capture_.name + ":" + PortText(output) + " to " + render_.name + ":" + PortText(input);
    PwPropertiesHolder properties(pw_properties_new(nullptr, nullptr));
    pw_properties_setf(properties.get(), PW_KEY_LINK_OUTPUT_NODE, "%u", capture.node);
    pw_properties_setf(properties.get(), PW_KEY_LINK_OUTPUT_PORT, "%u", output.id);
    pw_properties_setf(properties.get(), PW_KEY_LINK_INPUT_NODE, "%u", render.node);
    pw_properties_setf(properties.get(), PW_KEY_LINK_INPUT_PORT, "%u", input.id);
    pw_properties_set(properties.get(), PW_KEY_OBJECT_LINGER, "false");
    link->proxy = static_cast<pw_proxy*>(pw_core_create_object(session_.Core(), "link-factory", PW_TYPE_INTERFACE_Link,
                                                               PW_VERSION_LINK, &properties->dict, 0));
    // A request that could not be sent is kept as a failed link, so that State reports it although
    // Make returns S_OK.
    if (!link->proxy) {
        link->failure = E_OUTOFMEMORY;
        links_.push_back(std::move(link));
        return;
    }
    // A listener keeps a pointer to its table, not a copy, hence static. The Link's own address
    // stays valid when links_ grows, since the vector moves the unique_ptrs and not the Links.
    static const pw_proxy_events proxyEvents = [] {
        pw_proxy_events events{};
        events.version = PW_VERSION_PROXY_EVENTS;
        events.destroy = Link::OnDestroy;
        events.bound = Link::OnBound;
        events.removed = Link::OnRemoved;
        events.error = Link::OnError;
        return events;
    }();
    static const pw_link_events linkEvents = {PW_VERSION_LINK_EVENTS, Link::OnInfo};
    pw_proxy_add_listener(link->proxy, &link->proxyListener, &proxyEvents, link.get());
    pw_proxy_add_object_listener(link->proxy, &link->linkListener, &linkEvents, link.get());
    links_.push_back(std::move(link));
}

HRESULT NodeLinks::State() const {
    if (links_.empty()) return E_DEVICE_NOT_CONNECTED;
    HRESULT state = S_OK;
    for (const std::unique_ptr<Link>& link : links_) {
        HRESULT hr = link->State();
        // One failure decides, even after a link that is still on its way: S_OK, S_FALSE,
        // E_ACCESSDENIED gives E_ACCESSDENIED.
        if (FAILED(hr)) return hr;
        if (hr == S_FALSE) state = S_FALSE;
    }
    return state;
}

void NodeLinks::Drop() { links_.clear(); }
