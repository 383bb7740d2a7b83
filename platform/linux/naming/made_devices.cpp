#include <chrono>
#include <thread>

#include "device_naming.h"
#include "naming/module_arguments.h"
#include "naming/name_choice.h"
#include "naming/server_session.h"

namespace {

// The server makes a module's devices as it loads it, or (pipewire-pulse) a moment after it
// answers; they go the same way.
constexpr std::chrono::seconds LISTING_LIMIT{5};
constexpr std::chrono::milliseconds LISTING_POLL{20};

const std::string MADE_MONITOR_NAME = std::string(kMadeSinkName) + ".monitor";

bool IsMadeDevice(const ServerDevice& device) {
    return device.nodeName == kMadeSourceName || device.nodeName == kMadeSinkName ||
           device.nodeName == MADE_MONITOR_NAME;
}

// The server's devices but those made here, which stand for others and go when they are replaced.
std::vector<ServerDevice> OthersThanMade(const std::vector<ServerDevice>& devices) {
    std::vector<ServerDevice> others;
    for (const ServerDevice& device : devices) {
        if (!IsMadeDevice(device)) others.push_back(device);
    }
    return others;
}

NameChoice CarriedChoice(NameChoice choice) {
    if (choice.match == NameMatch::One && !CanBeMaster(choice.device.nodeName)) choice.match = NameMatch::NotCarried;
    return choice;
}

// How many of the made source and sink the server lists now.
bool CountMadeDevices(ServerSession& session, int* pCount) {
    std::vector<ServerDevice> sources, sinks;
    if (!session.ListSources(&sources) || !session.ListSinks(&sinks)) return false;
    *pCount = 0;
    for (const ServerDevice& device : sources) *pCount += device.nodeName == kMadeSourceName;
    for (const ServerDevice& device : sinks) *pCount += device.nodeName == kMadeSinkName;
    return true;
}

// Waits until the server lists both made devices, or neither. False when it fails or does not
// come to that in time; *pWords then says why.
bool WaitUntilMadeListed(ServerSession& session, bool listed, std::string* pWords) {
    auto deadline = std::chrono::steady_clock::now() + LISTING_LIMIT;
    for (;;) {
        int count = 0;
        if (!CountMadeDevices(session, &count)) {
            *pWords = session.Words();
            return false;
        }
        if (count == (listed ? 2 : 0)) return true;
        if (std::chrono::steady_clock::now() >= deadline) {
            *pWords = listed ? "the sound server does not list the devices it made"
                             : "the sound server still lists devices named " + std::string(kMadeSourceName) +
                                   " or " + kMadeSinkName;
            return false;
        }
        std::this_thread::sleep_for(LISTING_POLL);
    }
}

HRESULT ServerFailure(const std::string& words, DeviceNaming* pNaming) {
    pNaming->serverWords = words;
    return E_FAIL;
}

// Unloads every module made here before, and waits until their devices are gone.
HRESULT RemoveMade(ServerSession& session, DeviceNaming* pNaming) {
    std::vector<ListedModule> modules;
    if (!session.ListModules(&modules)) return ServerFailure(session.Words(), pNaming);
    for (const ListedModule& module : modules) {
        if (!IsMadeModule(module.name, module.arguments)) continue;
        if (!session.UnloadModule(module.index)) return ServerFailure(session.Words(), pNaming);
        ++pNaming->removed;
    }
    std::string words;
    if (!WaitUntilMadeListed(session, false, &words)) return ServerFailure(words, pNaming);
    return S_OK;
}

// Loads the two modules, the source first, so that a listing in the server's order has the
// named microphone ahead of the named speakers' monitor. Nothing stays loaded on a failure.
HRESULT LoadMade(ServerSession& session, const std::string& sourceArguments, const std::string& sinkArguments,
                 DeviceNaming* pNaming) {
    uint32_t source = PA_INVALID_INDEX, sink = PA_INVALID_INDEX;
    if (!session.LoadModule(kRemapSourceModule, sourceArguments, &source)) {
        return ServerFailure(session.Words(), pNaming);
    }
    std::string words;
    if (!session.LoadModule(kRemapSinkModule, sinkArguments, &sink)) {
        words = session.Words();
    } else if (WaitUntilMadeListed(session, true, &words)) {
        return S_OK;
    }
    // The failure to tell is the first; a server that cannot unload either has said so in it.
    if (sink != PA_INVALID_INDEX) session.UnloadModule(sink);
    session.UnloadModule(source);
    return ServerFailure(words, pNaming);
}

}  // namespace

HRESULT UseServerDevices(const std::string& capture, const std::string& render, const MadeDeviceNames& names,
                         DeviceNaming* pNaming) {
    if (!CanQuote(names.capture) || !CanQuote(names.render)) return E_INVALIDARG;
    ServerSession session;
    if (!session.Connect()) {
        pNaming->serverWords = session.Words();
        return VFW_E_NO_AUDIO_HARDWARE;
    }
    std::vector<ServerDevice> sources, sinks;
    if (!session.ListSources(&sources) || !session.ListSinks(&sinks)) return ServerFailure(session.Words(), pNaming);
    sources = OthersThanMade(sources);
    sinks = OthersThanMade(sinks);
    pNaming->capture = CarriedChoice(ChooseDevice(capture, sources, sinks));
    pNaming->render = CarriedChoice(ChooseDevice(render, sinks, sources));
    if (pNaming->capture.match != NameMatch::One || pNaming->render.match != NameMatch::One) return E_INVALIDARG;

    bool pipeWire = false;
    if (!session.IsPipeWire(&pipeWire)) return ServerFailure(session.Words(), pNaming);
    std::string sourceArguments = MadeSourceArguments(pNaming->capture.device.nodeName, names.capture);
    std::string sinkArguments = MadeSinkArguments(pNaming->render.device.nodeName, names.render);
    HRESULT hr = RemoveMade(session, pNaming);
    if (FAILED(hr)) return hr;
    hr = LoadMade(session, sourceArguments, sinkArguments, pNaming);
    if (FAILED(hr)) return hr;
    pNaming->lasting = pipeWire ? PipeWireLastingSetUp(sourceArguments, sinkArguments)
                                : PulseAudioLastingSetUp(sourceArguments, sinkArguments);
    return S_OK;
}

HRESULT RemoveMadeDevices(DeviceNaming* pNaming) {
    ServerSession session;
    if (!session.Connect()) {
        pNaming->serverWords = session.Words();
        return VFW_E_NO_AUDIO_HARDWARE;
    }
    return RemoveMade(session, pNaming);
}
