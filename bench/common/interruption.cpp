/*
 * Turns a signal into an exception: the handler only sets a flag, and PauseFor throws when it sees
 * it. Code that does not call PauseFor runs on unaware of the signal.
 */
#include "interruption.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// Nothing here clears it, so after one signal every later PauseFor throws as well.
volatile sig_atomic_t signalled = 0;

void Note(int) { signalled = 1; }

}  // namespace

void CatchInterruptions() {
    struct sigaction action = {};
    action.sa_handler = Note;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) sigaction(signalNumber, &action, nullptr);
}

void PauseFor(double seconds) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                               std::chrono::duration<double>(std::max(0.0, seconds)));
    for (;;) {
        if (signalled) throw Interrupted();
        Clock::duration left = end - Clock::now();
        if (left <= Clock::duration::zero()) return;
        // Short slices let a signal be noticed within about 10 ms, however long the pause.
        std::this_thread::sleep_for(std::min<Clock::duration>(left, std::chrono::milliseconds(10)));
    }
}
