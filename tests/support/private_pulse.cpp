#include "private_pulse.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "subprocess.h"

namespace test_support {

namespace {

constexpr auto kStartLimit = std::chrono::seconds(20);
constexpr auto kStopLimit = std::chrono::seconds(5);

// Whether the server listens on its socket yet; asked before pactl is, so that the wait for a
// starting server does not fill standard error with pactl's refused connections.
bool Listening(const std::string& socketPath) {
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof address.sun_path) return true;
    memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection < 0) return true;
    bool listening = connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(connection);
    return listening;
}

std::string MakeDirectory() {
    char pattern[] = "/tmp/ap-pulse-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a directory for the sound server");
    return pattern;
}

}  // namespace

std::string PrivatePulse::StandardDevices() {
    return "load-module module-null-sink sink_name=feed sink_properties=device.description=Feed\n"
           "load-module module-remap-source source_name=frontmic master=feed.monitor "
           "source_properties=\"device.description='Front Mic (IDT High Definition Audio CODEC)'\"\n"
           "load-module module-null-sink sink_name=speakers "
           "sink_properties=\"device.description='Speakers/HP (IDT High Definition Audio CODEC)'\"\n";
}

PrivatePulse::PrivatePulse(std::string devicesScript) : directory_(MakeDirectory()) {
    socket_ = directory_ + "/native";
    scriptPath_ = directory_ + "/daemon.pa";
    for (const char* sub : {"/runtime", "/home", "/state"}) mkdir((directory_ + sub).c_str(), 0700);
    std::ofstream script(scriptPath_);
    script << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << socket_ << "\n" << devicesScript;
    script.close();
    Start();
}

PrivatePulse::~PrivatePulse() {
    Stop();
    Run({"rm", "-rf", directory_}, {});
}

std::vector<std::string> PrivatePulse::Environment() const {
    return {"PULSE_SERVER=unix:" + socket_, "PULSE_RUNTIME_PATH=" + directory_ + "/runtime",
            "PULSE_STATE_PATH=" + directory_ + "/state", "PULSE_COOKIE=" + directory_ + "/cookie"};
}

void PrivatePulse::ApplyEnvironment() const {
    for (const std::string& entry : Environment()) {
        size_t equals = entry.find('=');
        setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
    }
}

int PrivatePulse::Pactl(const std::vector<std::string>& arguments, std::string* output) const {
    std::vector<std::string> command = {"pactl"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return Run(command, Environment(), output);
}

void PrivatePulse::Start() {
    std::vector<std::string> environment = Environment();
    environment.push_back("HOME=" + directory_ + "/home");
    environment.push_back("XDG_RUNTIME_DIR=" + directory_ + "/runtime");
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
    unlink(socket_.c_str());
}

void PrivatePulse::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    if (!WaitForExit(pid_, kStopLimit)) {
        kill(pid_, SIGKILL);
        WaitForExit(pid_, kStopLimit);
    }
    pid_ = -1;
}

}  // namespace test_support
