// Whether this machine lets the tests' process run a thread at real-time priority at all: a
// user without the right to it and without RealtimeKit cannot, and a case that looks for it
// has nothing to show there.
#pragma once

#include <thread>

#include "streaming/realtime_threads.h"

namespace test_support {

inline bool MachineGrantsRealtime() {
    bool granted = false;
    std::thread probe([&] { granted = RaiseThreadToRealtime(); });
    probe.join();
    return granted;
}

}  // namespace test_support
