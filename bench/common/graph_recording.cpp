/*
 * Runs pw-record as a child process and links two ports to its node by calls to pw-link. Start
 * returns once the file shows sound being written, Finish ends the recorder in good order, and
 * Stop kills it. recorder_ above zero means there is a process still to end, and it is what the
 * three methods and the destructor go by.
 */
#include "graph_recording.h"

#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <stdexcept>

#include "interruption.h"
#include "subprocess.h"

namespace {

constexpr double kStartLimit = 10;
constexpr auto kStopLimit = std::chrono::seconds(5);
// A WAV header, and a cycle or so of sound after it.
constexpr off_t kWritingBytes = 44 + 4096;

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A new number for each recording in this process, so that two at once do not share a node name.
std::string NextNodeName() {
    static std::atomic<int> count{0};
    return "bench-recording-" + std::to_string(++count);
}

off_t FileBytes(const std::string& path) {
    struct stat file;
    return stat(path.c_str(), &file) == 0 ? file.st_size : 0;
}

}  // namespace

GraphRecording::GraphRecording(std::vector<std::string> environment, std::string firstPort, std::string secondPort,
                               int rate, std::string path)
    : environment_(std::move(environment)), firstPort_(std::move(firstPort)), secondPort_(std::move(secondPort)),
      rate_(rate), path_(std::move(path)), node_(NextNodeName()) {}

GraphRecording::~GraphRecording() { Stop(); }

bool GraphRecording::HasInputs() const {
    std::string inputs;
    test_support::Run({"pw-link", "--input"}, environment_, &inputs);
    // The colon ends the name, so bench-recording-1 does not match the port of bench-recording-11.
    return inputs.find(node_ + ":input_FR") != std::string::npos;
}

void GraphRecording::Link(const std::string& output, const std::string& input) const {
    if (test_support::Run({"pw-link", output, input}, environment_) != 0)
        throw std::runtime_error("recording: pw-link " + output + " " + input + " failed");
}

void GraphRecording::Start() {
    recorder_ = test_support::Spawn({"pw-record", "--target", "0", "--rate", std::to_string(rate_), "--channels", "2",
                                     "--format", "s16", "-P", "{ node.name = \"" + node_ + "\" }", path_},
                                    environment_);
    // One deadline covers both waits below. A throw from either leaves recorder_ set, and the
    // destructor then kills the recorder.
    double deadline = SteadySeconds() + kStartLimit;
    while (!HasInputs()) {
        if (SteadySeconds() > deadline) throw std::runtime_error("recording: " + node_ + " shows no inputs");
        PauseFor(0.02);
    }
    Link(firstPort_, node_ + ":input_FL");
    Link(secondPort_, node_ + ":input_FR");
    // Taken before the wait for the file, so that Now counts from the linking and not from the
    // first bytes seen.
    linkedAt_ = SteadySeconds();
    // 4140 bytes in all: the 4096 after the header are 1024 frames of two 16-bit channels.
    while (FileBytes(path_) < kWritingBytes) {
        if (SteadySeconds() > deadline) throw std::runtime_error("recording writes nothing");
        PauseFor(0.01);
    }
}

double GraphRecording::Now() const { return SteadySeconds() - linkedAt_; }

void GraphRecording::Finish() {
    if (recorder_ <= 0) throw std::runtime_error("recording did not start");
    // An interrupt lets pw-record close its file with the sizes in its header.
    kill(recorder_, SIGINT);
    bool ended = test_support::WaitForExit(recorder_, kStopLimit);
    // A recorder that outlasts the limit is killed first, and only then is the failure thrown.
    if (!ended) Stop();
    recorder_ = -1;
    if (!ended) throw std::runtime_error("recording did not finish");
}

void GraphRecording::Stop() {
    if (recorder_ <= 0) return;
    kill(recorder_, SIGKILL);
    test_support::WaitForExit(recorder_, kStopLimit);
    recorder_ = -1;
}
