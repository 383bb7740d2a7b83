/*
 * Asks the kernel for the policy of live threads to check two ways of raising them to real time: a
 * thread raising itself, and a raise of the threads that a callback starts. Both cases skip where
 * the machine grants no real time. Threads are looked up by kernel id, so each must still be
 * running when it is read.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <memory>
#include <thread>

#include "realtime_grant.h"
#include "streaming/realtime_threads.h"

namespace {

struct Scheduling {
    int policy;
    int priority;
};

Scheduling SchedulingOf(pid_t thread) {
    sched_param param{};
    sched_getparam(thread, &param);
    // The kernel reports the reset-on-fork flag or-ed into the policy; left in, a raised thread
    // would not compare equal to SCHED_RR.
    return {sched_getscheduler(thread) & ~SCHED_RESET_ON_FORK, param.sched_priority};
}

// A thread that waits until it is let go, so that its id stays its own while the case looks.
class WaitingThread {
public:
    WaitingThread() : thread_([this] { Wait(); }) {
        std::unique_lock<std::mutex> lock(mutex_);
        // Once this returns id_ no longer changes, so Id() reads it without the lock.
        started_.wait(lock, [this] { return id_ != 0; });
    }
    ~WaitingThread() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            letGo_ = true;
        }
        started_.notify_all();
        thread_.join();
    }
    pid_t Id() const { return id_; }

private:
    void Wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        id_ = gettid();
        started_.notify_all();
        // Waiting releases the mutex, which lets the constructor go on.
        started_.wait(lock, [this] { return letGo_; });
    }

    std::mutex mutex_;
    std::condition_variable started_;
    pid_t id_ = 0;
    bool letGo_ = false;
    // Declared last, so that the members Wait() uses exist before the thread starts.
    std::thread thread_;
};

TEST(RealtimeThreadsTest, ARaisedThreadRunsRoundRobinAndWhatItStartsRunsAsAnOrdinaryThread) {
    SKIP_UNLESS_THE_MACHINE_GRANTS_REALTIME();
    Scheduling raised{}, started{};
    std::thread carrier([&] {
        // A failed assertion leaves only this lambda; raised then keeps policy 0, and the SCHED_RR
        // check below fails too.
        ASSERT_TRUE(RaiseThreadToRealtime());
        raised = SchedulingOf(gettid());
        std::thread helper([&] { started = SchedulingOf(gettid()); });
        helper.join();
    });
    carrier.join();
    EXPECT_EQ(raised.policy, SCHED_RR);
    EXPECT_GT(raised.priority, 0);
    EXPECT_EQ(started.policy, SCHED_OTHER);
}

TEST(RealtimeThreadsTest, OnlyTheThreadsTheStartLeftRunningAreRaised) {
    SKIP_UNLESS_THE_MACHINE_GRANTS_REALTIME();
    WaitingThread before;
    std::unique_ptr<WaitingThread> during;
    RaiseThreadsStartedBy([&] {
        during = std::make_unique<WaitingThread>();
        // A thread that came and went within the start leaves nothing to raise.
        std::thread([] {}).join();
    });
    EXPECT_EQ(SchedulingOf(during->Id()).policy, SCHED_RR);
    EXPECT_EQ(SchedulingOf(before.Id()).policy, SCHED_OTHER);
    EXPECT_EQ(SchedulingOf(gettid()).policy, SCHED_OTHER);
}

}  // namespace
