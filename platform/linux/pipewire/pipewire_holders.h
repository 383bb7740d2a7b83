// Holders for PipeWire's objects, so that no path leaks them.
#pragma once

#include <pipewire/pipewire.h>

#include <memory>

struct PwThreadLoopDestroy {
    void operator()(pw_thread_loop* loop) const { pw_thread_loop_destroy(loop); }
};
using PwThreadLoopHolder = std::unique_ptr<pw_thread_loop, PwThreadLoopDestroy>;

// A context runs on a loop, so declare its holder after the loop's: it is then destroyed first.
struct PwContextDestroy {
    void operator()(pw_context* context) const { pw_context_destroy(context); }
};
using PwContextHolder = std::unique_ptr<pw_context, PwContextDestroy>;

// pw_context_connect takes the properties over and must be given release(), or they would be freed
// twice.
struct PwPropertiesFree {
    void operator()(pw_properties* properties) const { pw_properties_free(properties); }
};
using PwPropertiesHolder = std::unique_ptr<pw_properties, PwPropertiesFree>;
