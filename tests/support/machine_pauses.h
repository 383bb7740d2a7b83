// Pauses of the whole machine. A virtual machine's host may stop every processor at once for
// a few milliseconds (on the machines here, every two minutes and at times several in a second,
// up to 6 ms); every sound server's client, the server itself and its recorders stop with them,
// and no live sound at a few milliseconds' delay rides one out. A test that listens for breaks
// leaves the moments of such pauses unjudged.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace test_support {

using PauseClock = std::chrono::steady_clock;

// A sleeping thread that woke late: when it was due, and which thread it was.
struct LateWake {
    PauseClock::time_point due;
    int watcher;
};

// The pauses among late wakes: where two threads or more woke late close together, one pause,
// at the first of them.
std::vector<PauseClock::time_point> PausesAmong(std::vector<LateWake> lateWakes);

// How much of [from, to] lies within margin of one of the pauses (in order).
PauseClock::duration SpanNear(const std::vector<PauseClock::time_point>& pauses, PauseClock::time_point from,
                              PauseClock::time_point to, PauseClock::duration margin);

class MachinePauseWatch {
public:
    using Clock = PauseClock;

    // Starts watching: a few threads that each sleep a millisecond at a time.
    MachinePauseWatch();
    ~MachinePauseWatch();
    MachinePauseWatch(const MachinePauseWatch&) = delete;
    MachinePauseWatch& operator=(const MachinePauseWatch&) = delete;

    // When a processor paused (PausesAmong the threads' late wakes).
    std::vector<Clock::time_point> Pauses() const;

    // Whether a pause began within margin of [from, to].
    bool PausedAround(Clock::time_point from, Clock::time_point to, Clock::duration margin) const;

    // How much of [from, to] lies within margin of a pause.
    Clock::duration PausedSpan(Clock::time_point from, Clock::time_point to, Clock::duration margin) const;

private:
    void Watch(int watcher);

    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<LateWake> lateWakes_;
    std::vector<std::thread> watchers_;
};

}  // namespace test_support
