/*
 * Turns PulseAudio's callback-driven client API into blocking calls that return true or false. A
 * request hands over a Take callback and a small answer struct; Await then runs the main loop
 * through RunUntil until the callback has set done, the connection goes bad or time runs out. The
 * loop runs inside these calls, so the callbacks run on the calling thread. Connect has to succeed
 * before any request, because the requests use the context it creates.
 */
#include "naming/server_session.h"

#include <chrono>

namespace {

// A server on the same machine answers within milliseconds, a loaded one within a second or
// two; one that has not answered in this long is not going to.
constexpr std::chrono::seconds ANSWER_LIMIT{5};

const char NO_ANSWER[] = "the sound server did not answer in time";

struct DeviceList {
    std::vector<ServerDevice>* pDevices;
    bool done = false;
    bool failed = false;
};

template <typename Info>
void TakeDevice(pa_context*, const Info* info, int eol, void* data) {
    auto* list = static_cast<DeviceList*>(data);
    // eol is 0 for an entry, positive after the last one and negative on an error; info is not
    // read unless it is 0. An empty list is thus a single call with a positive eol, and counts as
    // success.
    if (eol) {
        list->done = true;
        list->failed = eol < 0;
        return;
    }
    // PulseAudio keeps these strings just for the length of the callback, so they are copied; a
    // null one becomes empty, as a std::string cannot be built from null.
    list->pDevices->push_back({info->description ? info->description : "", info->name ? info->name : ""});
}

struct ModuleList {
    std::vector<ListedModule>* pModules;
    bool done = false;
    bool failed = false;
};

void TakeModule(pa_context*, const pa_module_info* info, int eol, void* data) {
    auto* list = static_cast<ModuleList*>(data);
    if (eol) {
        list->done = true;
        list->failed = eol < 0;
        return;
    }
    list->pModules->push_back({info->index, info->name ? info->name : "", info->argument ? info->argument : ""});
}

struct ServerName {
    std::string name;
    bool done = false;
    bool failed = false;
};

void TakeServerName(pa_context*, const pa_server_info* info, void* data) {
    auto* answer = static_cast<ServerName*>(data);
    answer->done = true;
    // A null info is how a failed query is reported; a server that gives no name has still
    // answered, with name left empty.
    answer->failed = !info;
    if (info && info->server_name) answer->name = info->server_name;
}

struct Loaded {
    uint32_t index = PA_INVALID_INDEX;
    bool done = false;
    bool failed = false;
};

void TakeLoaded(pa_context*, uint32_t index, void* data) {
    auto* answer = static_cast<Loaded*>(data);
    answer->done = true;
    answer->failed = index == PA_INVALID_INDEX;
    answer->index = index;
}

struct Unloaded {
    bool done = false;
    bool failed = false;
};

void TakeUnloaded(pa_context*, int success, void* data) {
    auto* answer = static_cast<Unloaded*>(data);
    answer->done = true;
    answer->failed = !success;
}

struct OperationUnref {
    void operator()(pa_operation* operation) const { pa_operation_unref(operation); }
};

}  // namespace

ServerSession::ServerSession() : mainloop_(pa_mainloop_new()) {}

template <typename Done>
bool ServerSession::RunUntil(Done done) {
    auto deadline = std::chrono::steady_clock::now() + ANSWER_LIMIT;
    while (!done()) {
        // The time left is worked out afresh on each pass, so events that do not finish the answer
        // cannot stretch the limit: after 3 seconds of them the next poll gets at most 2,000,000
        // microseconds.
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            words_ = NO_ANSWER;
            return false;
        }
        if (pa_mainloop_prepare(mainloop_.get(), static_cast<int>(left.count())) < 0 ||
            pa_mainloop_poll(mainloop_.get()) < 0 || pa_mainloop_dispatch(mainloop_.get()) < 0) {
            return Failed();
        }
    }
    return true;
}

// Returns false so that a caller can fail in one statement. Without a context there is no error
// code to ask for, and NO_ANSWER stands in.
bool ServerSession::Failed() {
    words_ = context_ ? pa_strerror(pa_context_errno(context_.get())) : NO_ANSWER;
    return false;
}

template <typename Answer>
bool ServerSession::Await(pa_operation* operation, const Answer& answer) {
    std::unique_ptr<pa_operation, OperationUnref> held(operation);
    if (!held) return Failed();
    // A connection that dies may leave the callback uncalled, so its state ends the wait too; done
    // is then still false, which the check below turns into a failure.
    if (!RunUntil([&] { return answer.done || !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_.get())); })) {
        return false;
    }
    if (!answer.done || answer.failed) return Failed();
    return true;
}

bool ServerSession::Connect() {
    if (!mainloop_) return Failed();
    context_.reset(pa_context_new(pa_mainloop_get_api(mainloop_.get()), "audio-passthrough-devices"));
    if (!context_) return Failed();
    if (pa_context_connect(context_.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return Failed();
    // Connecting passes through several states. Waiting for READY alone would last the full limit
    // when the server refuses, so a state that is no longer good ends the wait as well.
    if (!RunUntil([&] {
            pa_context_state_t state = pa_context_get_state(context_.get());
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        })) {
        return false;
    }
    if (pa_context_get_state(context_.get()) != PA_CONTEXT_READY) return Failed();
    return true;
}

bool ServerSession::IsPipeWire(bool* pPipeWire) {
    ServerName answer;
    if (!Await(pa_context_get_server_info(context_.get(), TakeServerName, &answer), answer)) return false;
    // PipeWire's server calls itself "PulseAudio (on PipeWire <version>)".
    *pPipeWire = answer.name.find("PipeWire") != std::string::npos;
    return true;
}

// After a failure the vector may hold the entries that came before the error.
bool ServerSession::ListSources(std::vector<ServerDevice>* pSources) {
    pSources->clear();
    DeviceList list{pSources};
    return Await(pa_context_get_source_info_list(context_.get(), TakeDevice<pa_source_info>, &list), list);
}

bool ServerSession::ListSinks(std::vector<ServerDevice>* pSinks) {
    pSinks->clear();
    DeviceList list{pSinks};
    return Await(pa_context_get_sink_info_list(context_.get(), TakeDevice<pa_sink_info>, &list), list);
}

bool ServerSession::ListModules(std::vector<ListedModule>* pModules) {
    pModules->clear();
    ModuleList list{pModules};
    return Await(pa_context_get_module_info_list(context_.get(), TakeModule, &list), list);
}

// *pIndex is written on success only; it is the index that UnloadModule takes.
bool ServerSession::LoadModule(const std::string& name, const std::string& arguments, uint32_t* pIndex) {
    Loaded answer;
    if (!Await(pa_context_load_module(context_.get(), name.c_str(), arguments.c_str(), TakeLoaded, &answer), answer)) {
        return false;
    }
    *pIndex = answer.index;
    return true;
}

bool ServerSession::UnloadModule(uint32_t index) {
    Unloaded answer;
    return Await(pa_context_unload_module(context_.get(), index, TakeUnloaded, &answer), answer);
}
