/*
 * Several threads sleep in short steps and log the wakes that come too late; late wakes of
 * different threads close together count as one pause. The log is shared under a mutex, and the
 * queries work out the pauses afresh from a copy of it, so they can be asked while the watch still
 * runs.
 */
#include "machine_pauses.h"

#include <algorithm>
#include <set>

namespace test_support {

namespace {

// A few threads: a pause of the whole machine stops them all, where one busy processor holds back
// one of them.
const int WATCHERS = 4;
const auto NAP = std::chrono::milliseconds(1);
// Later than a busy machine wakes a sleeper (under 1.5 ms here), earlier than the pauses that
// break sound (from about 4 ms).
const auto LATE = std::chrono::microseconds(2500);
// Late wakes this close together are one pause.
const auto TOGETHER = std::chrono::milliseconds(20);

}  // namespace

MachinePauseWatch::MachinePauseWatch() {
    for (int watcher = 0; watcher < WATCHERS; ++watcher) watchers_.emplace_back([this, watcher] { Watch(watcher); });
}

MachinePauseWatch::~MachinePauseWatch() {
    // Has to precede the joins, which would otherwise wait forever; each thread sees it after its
    // current nap.
    stopping_ = true;
    for (std::thread& watcher : watchers_) watcher.join();
}

void MachinePauseWatch::Watch(int watcher) {
    while (!stopping_) {
        Clock::time_point due = Clock::now() + NAP;
        std::this_thread::sleep_until(due);
        // Lateness is measured before the lock is taken, so waiting for the mutex does not count.
        // The next due time starts from the present, so one pause does not make later naps late.
        if (Clock::now() - due > LATE) {
            std::lock_guard<std::mutex> lock(mutex_);
            lateWakes_.push_back({due, watcher});
        }
    }
}

std::vector<PauseClock::time_point> PausesAmong(std::vector<LateWake> lateWakes) {
    // Threads log in the order they wake, which need not be the order they were due, and the scan
    // below relies on the latter.
    std::sort(lateWakes.begin(), lateWakes.end(), [](const LateWake& a, const LateWake& b) { return a.due < b.due; });
    std::vector<PauseClock::time_point> pauses;
    for (size_t first = 0; first < lateWakes.size();) {
        size_t end = first;
        // A set, so that one thread late twice is still one thread.
        std::set<int> late;
        while (end < lateWakes.size() && lateWakes[end].due - lateWakes[first].due <= TOGETHER) {
            late.insert(lateWakes[end++].watcher);
        }
        bool paused = late.size() >= 2;
        if (paused) pauses.push_back(lateWakes[first].due);
        // Without a pause only the first wake is given up, since the next may still pair with a
        // later one. With thread 0 late at 0 and 15 ms and thread 1 at 30 ms, the first window
        // finds one thread, and the second finds a pause at 15 ms.
        first = paused ? end : first + 1;
    }
    return pauses;
}

PauseClock::duration SpanNear(const std::vector<PauseClock::time_point>& pauses, PauseClock::time_point from,
                              PauseClock::time_point to, PauseClock::duration margin) {
    PauseClock::duration span{0};
    // The end of what is already counted, so overlapping margins count once. With pauses at 20 and
    // 30 ms, a margin of 10 and a range of 0 to 100, the first adds 20 ms and the second only 10.
    PauseClock::time_point covered = from;
    for (PauseClock::time_point pause : pauses) {
        PauseClock::time_point begin = std::max(pause - margin, covered);
        PauseClock::time_point end = std::min(pause + margin, to);
        if (end > begin) span += end - begin;
        covered = std::max(covered, end);
    }
    return span;
}

std::vector<MachinePauseWatch::Clock::time_point> MachinePauseWatch::Pauses() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return PausesAmong(lateWakes_);
}

bool MachinePauseWatch::PausedAround(Clock::time_point from, Clock::time_point to, Clock::duration margin) const {
    for (Clock::time_point pause : Pauses()) {
        if (pause >= from - margin && pause <= to + margin) return true;
    }
    return false;
}

MachinePauseWatch::Clock::duration MachinePauseWatch::PausedSpan(Clock::time_point from, Clock::time_point to,
                                                                Clock::duration margin) const {
    return SpanNear(Pauses(), from, to, margin);
}

}  // namespace test_support
