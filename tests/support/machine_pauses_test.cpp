#include "machine_pauses.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using test_support::MachinePauseWatch;
using test_support::PauseClock;
using namespace std::chrono_literals;

PauseClock::time_point At(std::chrono::milliseconds offset) { return PauseClock::time_point(offset); }

// Late wakes of two watchers in turn.
std::vector<test_support::LateWake> LateAt(std::initializer_list<std::chrono::milliseconds> offsets) {
    std::vector<test_support::LateWake> wakes;
    int watcher = 0;
    for (auto offset : offsets) wakes.push_back({At(offset), watcher++ % 2});
    return wakes;
}

std::vector<PauseClock::time_point> At(std::initializer_list<std::chrono::milliseconds> offsets) {
    std::vector<PauseClock::time_point> moments;
    for (auto offset : offsets) moments.push_back(At(offset));
    return moments;
}

// A process stopped for a moment stands for the machine pausing: the watch tells a pause at the
// moment it stopped. (The real machine may add pauses of its own elsewhere.)
TEST(MachinePauseWatchTest, ProcessStoppedForAMomentIsTakenForAPause) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        PauseClock::time_point start = PauseClock::now();
        MachinePauseWatch watch;
        std::this_thread::sleep_for(400ms);
        char paused = watch.PausedAround(start + 140ms, start + 170ms, 20ms) ? 'y' : 'n';
        _exit(write(report[1], &paused, 1) == 1 ? 0 : 1);
    }
    close(report[1]);
    std::this_thread::sleep_for(150ms);
    kill(child, SIGSTOP);
    // As long as the longer pauses of a real machine.
    std::this_thread::sleep_for(8ms);
    kill(child, SIGCONT);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    char paused = 0;
    EXPECT_EQ(read(report[0], &paused, 1), 1);
    close(report[0]);
    EXPECT_EQ(paused, 'y');
}

// One thread late alone is a busy processor, not a pause.
TEST(MachinePauseWatchTest, LateWakesOfTwoThreadsCloseTogetherAreOnePauseAtTheFirst) {
    struct Case {
        std::vector<test_support::LateWake> lateWakes;
        std::vector<PauseClock::time_point> pauses;
    };
    const Case cases[] = {
        {{}, {}},
        {LateAt({0ms, 1ms, 5ms, 19ms}), At({0ms})},
        {LateAt({0ms, 25ms}), {}},
        {{{At(0ms), 0}, {At(3ms), 0}}, {}},
        {LateAt({30ms, 0ms, 2ms, 31ms}), At({0ms, 30ms})},
    };
    for (const Case& c : cases) EXPECT_EQ(test_support::PausesAmong(c.lateWakes), c.pauses);
}

TEST(MachinePauseWatchTest, SpanNearPausesCountsOverlapsOnceAndStaysInsideTheWindow) {
    EXPECT_EQ(test_support::SpanNear(At({100ms, 110ms}), At(0ms), At(1000ms), 20ms), 50ms);
    EXPECT_EQ(test_support::SpanNear(At({5ms}), At(0ms), At(100ms), 20ms), 25ms);
    EXPECT_EQ(test_support::SpanNear(At({500ms}), At(0ms), At(100ms), 20ms), 0ms);
}

}  // namespace
