// What every benchmark does around its measurement: signals end it by unwinding, the program's
// boxes go to the error stream, and a failure is one line under the benchmark's name.
#pragma once

#include <functional>
#include <optional>
#include <string>

// Runs measure with GStreamer started; its result is the exit status, 1 for a failure.
int RunBenchmark(const char* name, const std::function<int()>& measure);

// The folder for the recordings and logs: the one asked for, made with the folders it lies in
// where it is not there (an exception where it cannot be), else a new one under /tmp named
// after the benchmark (/tmp/ap-NAME-XXXXXX).
std::string MakeWorkDirectory(const std::optional<std::string>& keep, const std::string& name);

// Keeps the recordings and logs when asked to (saying where), else removes them.
void FinishWorkDirectory(const std::string& work, bool keep);
