#include "benchmark_run.h"

#include <gst/gst.h>
#include <stdlib.h>

#include <exception>
#include <iostream>

#include "interruption.h"
#include "subprocess.h"

int RunBenchmark(const char* name, const std::function<int()>& measure) {
    CatchInterruptions();
    // With no display the program's message boxes go to the error stream, never a window
    // that nobody closes.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    gst_init(nullptr, nullptr);
    try {
        return measure();
    } catch (const std::exception& failure) {
        std::cerr << name << ": " << failure.what() << "\n";
        return 1;
    }
}

void FinishWorkDirectory(const std::string& work, bool keep) {
    if (keep)
        std::cout << "\nRecordings and logs are in " << work << "\n";
    else
        test_support::Run({"rm", "-rf", work}, {});
}
