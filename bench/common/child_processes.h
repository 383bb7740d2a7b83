// Processes the benchmark starts: each in a session of its own, so that no terminal reaches
// it (a message box cannot wait on the user's terminal) and a Ctrl-C goes to the benchmark
// alone, which then stops them by their process ids.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Starts argv[0] from PATH with these descriptors as its standard input, output and error;
// throws std::runtime_error when it cannot be started.
pid_t StartChild(const std::vector<std::string>& argv, int input, int output, int error);

// Waits up to the limit for the child to end and reaps it; true when it has ended.
bool AwaitChild(pid_t pid, double seconds);

// Asks the child to end (SIGTERM), kills it when it does not within the grace time, reaps it.
void StopChild(pid_t pid, double graceSeconds);

// Processor time (user and system, all threads) the process has used, in seconds; 0 once gone.
double ProcessorSeconds(pid_t pid);

// The processes' processor time summed.
double ProcessorSecondsOf(const std::vector<pid_t>& pids);

// Resident memory in KiB; 0 once gone.
long ResidentKiB(pid_t pid);
