// Plain child processes for tests: started with extra environment, waited for with a bound.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// Starts command[0] (looked up on PATH) with the current environment changed by these
// entries (see ChangedEnvironment); standard input is /dev/null. Returns the process id.
pid_t Spawn(const std::vector<std::string>& command, const std::vector<std::string>& environment);

// Runs the command to its end (at most 60 s) and returns its exit status, 128 + the signal
// when a signal ended it; its standard output goes to output when given.
int Run(const std::vector<std::string>& command, const std::vector<std::string>& environment,
        std::string* output = nullptr);

bool IsAlive(pid_t pid);

// Waits for the child to end; returns false when it is still running after the limit.
bool WaitForExit(pid_t pid, std::chrono::milliseconds limit, int* status = nullptr);

}  // namespace test_support
