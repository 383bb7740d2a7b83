#include "busy_machine.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "subprocess.h"

BusyMachine::BusyMachine(const std::string& sourceDirectory) {
    char pattern[] = "/tmp/ap-soak-busy-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a folder for the busy machine's build");
    directory_ = pattern;
    if (test_support::Run({"cmake", "-S", sourceDirectory, "-B", directory_, "-DCMAKE_BUILD_TYPE=RelWithDebInfo"}, {}) != 0) {
        throw std::runtime_error("cannot configure the busy machine's build");
    }
}

BusyMachine::~BusyMachine() {
    Stop();
    test_support::Run({"rm", "-rf", directory_}, {});
}

// In a session of its own, so that the whole build goes with it. Once started it stays so.
void BusyMachine::Start() {
    if (builder_ > 0) return;
    std::string jobs = std::to_string(sysconf(_SC_NPROCESSORS_ONLN));
    builder_ = test_support::Spawn(
        {"setsid", "sh", "-c",
         "while :; do cmake --build \"$1\" --target clean >/dev/null 2>&1; cmake --build \"$1\" -j \"$2\" >/dev/null 2>&1; done",
         "sh", directory_, jobs},
        {});
}

void BusyMachine::Stop() {
    if (builder_ <= 0) return;
    kill(-builder_, SIGTERM);
    test_support::WaitForExit(builder_, std::chrono::seconds(10));
    // What the build left running ends with its session.
    kill(-builder_, SIGKILL);
    builder_ = -1;
}
