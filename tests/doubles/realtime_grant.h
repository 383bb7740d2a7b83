// Whether this machine lets the tests' process run a thread at real-time priority at all: a
// user without the right to it and without RealtimeKit cannot, and a case that looks for it
// has nothing to show there.
#pragma once

#include <gtest/gtest.h>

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

// Skips the case where the machine gives no real-time priority: the one thing a case may be
// skipped for, what the machine cannot give, said in the same words wherever it is.
#define SKIP_UNLESS_THE_MACHINE_GRANTS_REALTIME() \
    if (!test_support::MachineGrantsRealtime()) GTEST_SKIP() << "this machine grants no real-time priority"
