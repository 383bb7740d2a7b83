/*
 * Runs one pulseaudio process on a socket and script inside its own temporary directory.
 * Construction writes the script once, and each start reads it again, so a restart after a kill
 * brings back the same devices on the same socket. Starting returns only when pactl gets an
 * answer; the process id is -1 whenever there is nothing to stop.
 */
#include "private_pulse.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "socket_listening.h"
#include "subprocess.h"

namespace test_support {

namespace {

constexpr auto kStartLimit = std::chrono::seconds(20);
constexpr auto kStopLimit = std::chrono::seconds(5);

std::string MakeDirectory() {
    char pattern[] = "/tmp/ap-pulse-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a directory for the sound server");
    return pattern;
}

}  // namespace

PrivatePulse::PrivatePulse(std::string devicesScript) : directory_(MakeDirectory()) {
    socket_ = directory_ + "/native";
    scriptPath_ = directory_ + "/daemon.pa";
    for (const char* sub : {"/runtime", "/home", "/state"}) mkdir((directory_ + sub).c_str(), 0700);
    std::ofstream script(scriptPath_);
    // The protocol module comes first and opens the socket at the path that Environment gives to
    // clients; auth-anonymous lets them in without a matching cookie.
    script << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << socket_ << "\n" << devicesScript;
    // Closed before Start so that the whole script is on disk when the daemon reads it.
    script.close();
    Start();
}

PrivatePulse::~PrivatePulse() {
    // The daemon goes before the directory that holds its socket, state and log.
    Stop();
    Run({"rm", "-rf", directory_}, {});
}

std::vector<std::string> PrivatePulse::Environment() const {
    return {"PULSE_SERVER=unix:" + socket_, "PULSE_RUNTIME_PATH=" + directory_ + "/runtime",
            "PULSE_STATE_PATH=" + directory_ + "/state", "PULSE_COOKIE=" + directory_ + "/cookie"};
}

bool PrivatePulse::PlayTone(const std::string& sink, int frequency) {
    std::string index;
    return Pactl({"load-module", "module-sine", "sink=" + sink, "frequency=" + std::to_string(frequency)}, &index) == 0;
}

void PrivatePulse::Start() {
    std::vector<std::string> environment = Environment();
    environment.push_back("HOME=" + directory_ + "/home");
    environment.push_back("XDG_RUNTIME_DIR=" + directory_ + "/runtime");
    // -n leaves out the default script, so just the devices of this one are loaded. Staying in the
    // foreground keeps the spawned id valid, and the idle time of -1 stops the daemon from leaving
    // when it has no clients.
    pid_ = Spawn({"pulseaudio", "-n", "-F", scriptPath_, "--daemonize=no", "--exit-idle-time=-1",
                  "--use-pid-file=no", "--disable-shm=no", "--log-target=file:" + directory_ + "/daemon.log"},
                 environment);
    if (!WaitUntilAnswering()) {
        Stop();
        throw std::runtime_error("the private sound server did not start; see " + directory_ + "/daemon.log");
    }
}

bool PrivatePulse::WaitUntilAnswering() const {
    auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        // A daemon that has already exited ends the wait at once, well before the 20 seconds are
        // over.
        if (!IsAlive(pid_)) return false;
        std::string answer;
        if (Listening(socket_) && Pactl({"info"}, &answer) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

void PrivatePulse::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    WaitForExit(pid_, kStopLimit);
    pid_ = -1;
    // SIGKILL gives the daemon no chance to remove its socket file.
    unlink(socket_.c_str());
}

void PrivatePulse::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    // SIGTERM lets the daemon close down by itself; SIGKILL follows only if it is still there
    // after the limit.
    if (!WaitForExit(pid_, kStopLimit)) {
        kill(pid_, SIGKILL);
        WaitForExit(pid_, kStopLimit);
    }
    pid_ = -1;
}

}  // namespace test_support
