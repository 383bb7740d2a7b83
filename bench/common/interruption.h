// Ctrl-C or a termination signal ends the benchmark through its normal unwinding, so that
// everything it started is still stopped by its process id.
#pragma once

#include <stdexcept>

struct Interrupted : std::runtime_error {
    Interrupted() : std::runtime_error("interrupted") {}
};

void CatchInterruptions();

// Sleeps; throws Interrupted as soon as a signal has come.
void PauseFor(double seconds);
