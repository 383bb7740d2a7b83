// One command's connection to the sound server's PulseAudio protocol: what the server lists, and
// the modules it loads and unloads. Each call waits for the server's answer, for a bounded time;
// a call that fails leaves Words() saying why.
#pragma once

#include <pulse/pulseaudio.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "device_naming.h"

struct ListedModule {
    uint32_t index;
    std::string name;
    std::string arguments;
};

class ServerSession {
public:
    ServerSession();
    ServerSession(const ServerSession&) = delete;
    ServerSession& operator=(const ServerSession&) = delete;

    // Connects to the server that the client's settings name, never starting one.
    bool Connect();
    // Whether the server is PipeWire's pipewire-pulse rather than PulseAudio.
    bool IsPipeWire(bool* pPipeWire);

    bool ListSources(std::vector<ServerDevice>* pSources);
    bool ListSinks(std::vector<ServerDevice>* pSinks);
    bool ListModules(std::vector<ListedModule>* pModules);

    bool LoadModule(const std::string& name, const std::string& arguments, uint32_t* pIndex);
    bool UnloadModule(uint32_t index);

    const std::string& Words() const { return words_; }

private:
    struct MainloopFree {
        void operator()(pa_mainloop* mainloop) const { pa_mainloop_free(mainloop); }
    };
    struct ContextEnd {
        void operator()(pa_context* context) const {
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
    };

    template <typename Done>
    bool RunUntil(Done done);
    // Runs the operation until the answer is done; false, with the words set, otherwise.
    template <typename Answer>
    bool Await(pa_operation* operation, const Answer& answer);
    bool Failed();

    std::unique_ptr<pa_mainloop, MainloopFree> mainloop_;
    // Declared after the loop it runs on, so that it goes first.
    std::unique_ptr<pa_context, ContextEnd> context_;
    std::string words_;
};
