/*
 * Runs parec as a child process for the life of the object and stops it politely first, by force
 * if it has not ended after five seconds.
 */
#include "server_recorder.h"

#include <signal.h>

#include <chrono>

#include "subprocess.h"

namespace test_support {

ServerRecorder::ServerRecorder(const std::string& source, const std::string& path,
                               const std::vector<std::string>& environment, int rate, int channels)
    : pid_(Spawn({"parec", "--device=" + source, "--raw", "--format=s16le", "--rate=" + std::to_string(rate),
                  "--channels=" + std::to_string(channels), "--latency-msec=20", path},
                 environment)) {}

ServerRecorder::~ServerRecorder() { Stop(); }

void ServerRecorder::Stop() {
    // Makes a second Stop harmless, and keeps kill from getting -1, which would signal every
    // process it may.
    if (pid_ <= 0) return;
    kill(pid_, SIGINT);
    if (!WaitForExit(pid_, std::chrono::seconds(5))) {
        kill(pid_, SIGKILL);
        WaitForExit(pid_, std::chrono::seconds(5));
    }
    pid_ = -1;
}

}  // namespace test_support
