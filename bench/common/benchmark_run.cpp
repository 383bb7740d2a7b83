#include "benchmark_run.h"

#include <gst/gst.h>
#include <stdlib.h>

#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <vector>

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

std::string MakeWorkDirectory(const std::optional<std::string>& keep, const std::string& name) {
    if (keep) {
        // The folder and any it lies in: a recording found missing at the end is a run lost.
        std::error_code error;
        std::filesystem::create_directories(*keep, error);
        if (error || !std::filesystem::is_directory(*keep)) {
            throw std::runtime_error("cannot make the folder " + *keep + " to keep the recordings in");
        }
        return *keep;
    }
    std::string pattern = "/tmp/ap-" + name + "-XXXXXX";
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    if (!mkdtemp(path.data())) throw std::runtime_error("cannot make a work directory");
    return path.data();
}

void FinishWorkDirectory(const std::string& work, bool keep) {
    if (keep)
        std::cout << "\nRecordings and logs are in " << work << "\n";
    else
        test_support::Run({"rm", "-rf", work}, {});
}
