/*
 * Runs two recorder processes and a watcher thread that notes when each output file grows, then
 * cuts both files to a common start. Start spawns the recorders, waits for the first growth of
 * each file and takes that moment as the origin. Finish stops everything, turns the origin into a
 * sample number in each file through SampleAt, and interleaves the samples from there on. The
 * growth notes are shared under a lock while the watcher runs, and are read without it once the
 * thread has been joined.
 */
#include "separate_recording.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "interruption.h"
#include "subprocess.h"
#include "wav_file.h"

namespace {

constexpr double kStartLimit = 10;
// How often the files' lengths are read: well under the shortest fragment taken (10 ms).
constexpr auto kWatchEvery = std::chrono::microseconds(500);

// Growth notes, the origin and Now all come from this one clock, so their values can be compared
// and subtracted.
double SteadyNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The command with its standard output into path, in the benchmark's own environment (the
// private server's, set by the caller).
pid_t SpawnInto(const std::vector<std::string>& command, const std::string& path) {
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("cannot start " + command.front());
    if (pid == 0) {
        int out = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int none = open("/dev/null", O_RDWR);
        // The child leaves by _exit, so the parent's copied stdio buffers and exit handlers do not
        // run a second time. The parent gets no word of a 127: Start notices it as a file that
        // never grows.
        if (out < 0 || none < 0) _exit(127);
        dup2(none, 0);
        dup2(out, 1);
        dup2(none, 2);
        std::vector<char*> arguments;
        for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
        arguments.push_back(nullptr);
        execvp(arguments[0], arguments.data());
        _exit(127);
    }
    return pid;
}

// Two bytes make one mono sample, and an odd last byte is dropped: 4801 bytes count as 2400
// samples. A file that does not exist yet counts as empty.
double SamplesIn(const std::string& path) {
    struct stat file;
    if (stat(path.c_str(), &file) != 0) return 0;
    return static_cast<double>(file.st_size / 2);
}

void NoteGrowth(const std::string& path, double now, std::vector<SeparateRecording::Growth>* growth) {
    double samples = SamplesIn(path);
    // Only a longer file is noted, so the counts strictly rise: lengths of 0, 480, 480 and 960
    // leave two notes, 480 and 960. Noting unchanged lengths too would pull the fitted line below
    // the moments of arrival.
    if (samples > 0 && (growth->empty() || samples > growth->back().samples)) growth->push_back({now, samples});
}

std::vector<int16_t> ReadRaw(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    // Samples are little-endian: bytes 0x34 0x12 give 0x1234. The casts to uint8_t keep a byte of
    // 0x80 or more from being sign-extended over the other half.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    return samples;
}

void Stop(pid_t* pid) {
    // Makes a second call harmless, and keeps -1 away from kill, which would take it as every
    // process it may signal.
    if (*pid <= 0) return;
    // SIGINT lets the recorder end by itself and write out what it holds; SIGKILL follows only
    // after five seconds.
    kill(*pid, SIGINT);
    if (!test_support::WaitForExit(*pid, std::chrono::seconds(5))) {
        kill(*pid, SIGKILL);
        test_support::WaitForExit(*pid, std::chrono::seconds(5));
    }
    *pid = -1;
}

}  // namespace

// Least squares over the moments of growth: each is when the recorder handed over what it had,
// so the line runs through the newest sample's arrival, a fragment at a time, whatever the
// fragment's size.
double SampleAt(const std::vector<SeparateRecording::Growth>& growth, double seconds) {
    if (growth.size() < 2) throw std::runtime_error("a recording grew fewer than twice");
    double meanSeconds = 0, meanSamples = 0;
    for (const auto& note : growth) {
        // Working from the means keeps the sums small, since steady clock seconds may be huge
        // beside the milliseconds between notes.
        meanSeconds += note.seconds / growth.size();
        meanSamples += note.samples / growth.size();
    }
    double spread = 0, together = 0;
    for (const auto& note : growth) {
        spread += (note.seconds - meanSeconds) * (note.seconds - meanSeconds);
        together += (note.seconds - meanSeconds) * (note.samples - meanSamples);
    }
    if (spread <= 0) throw std::runtime_error("a recording grew all at once");
    // Notes of 480, 960 and 1440 samples at 10.00, 10.01 and 10.02 s have their mean at 10.01 s
    // and 960, and a slope of 9.6 / 0.0002 = 48000 a second, so 10.015 s gives sample 1200.
    return meanSamples + together / spread * (seconds - meanSeconds);
}

// The raw files' names are built from path_, not from the parameter already moved from, so path_
// must stay declared before them.
SeparateRecording::SeparateRecording(std::string microphone, std::vector<std::string> monitorRecorder, int rate,
                                     std::string path)
    : microphone_(std::move(microphone)), monitorRecorder_(std::move(monitorRecorder)), rate_(rate),
      path_(std::move(path)), microphonePath_(path_ + ".microphone.raw"), monitorPath_(path_ + ".monitor.raw") {}

SeparateRecording::~SeparateRecording() {
    StopRecorders();
    unlink(microphonePath_.c_str());
    unlink(monitorPath_.c_str());
}

void SeparateRecording::Start() {
    microphonePid_ = SpawnInto({"parecord", "--raw", "--latency-msec=10", "--device=" + microphone_,
                                "--rate=" + std::to_string(rate_), "--channels=1", "--format=s16le"},
                               microphonePath_);
    monitorPid_ = SpawnInto(monitorRecorder_, monitorPath_);
    // Set before the thread starts, or WatchGrowth could find it false and return at once.
    watching_ = true;
    watcher_ = std::thread([this] { WatchGrowth(); });
    double deadline = SteadyNow() + kStartLimit;
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(growthLock_);
            if (!microphoneGrowth_.empty() && !monitorGrowth_.empty()) break;
        }
        if (SteadyNow() > deadline) {
            // The recorders and the watcher are stopped before the throw, so a failed start leaves
            // nothing running.
            StopRecorders();
            throw std::runtime_error("a recorder writes nothing: " + monitorRecorder_.front());
        }
        PauseFor(0.005);
    }
    // Taken once both files have sound, so what was recorded earlier is left out of the result.
    origin_ = SteadyNow();
}

void SeparateRecording::WatchGrowth() {
    while (watching_) {
        double now = SteadyNow();
        {
            std::lock_guard<std::mutex> hold(growthLock_);
            NoteGrowth(microphonePath_, now, &microphoneGrowth_);
            NoteGrowth(monitorPath_, now, &monitorGrowth_);
        }
        std::this_thread::sleep_for(kWatchEvery);
    }
}

double SeparateRecording::Now() const { return SteadyNow(); }

void SeparateRecording::StopRecorders() {
    // The watcher goes first: what the recorders still write while ending is then not noted as
    // growth, and would not bend the line.
    watching_ = false;
    if (watcher_.joinable()) watcher_.join();
    Stop(&microphonePid_);
    Stop(&monitorPid_);
}

// Each file from its sample at the origin on, by its own line: the two devices' rates part by
// parts in a million, which over a run moves the two less than a millisecond apart.
void SeparateRecording::Finish() {
    StopRecorders();
    std::vector<int16_t> microphone = ReadRaw(microphonePath_), monitor = ReadRaw(monitorPath_);
    long microphoneFirst = std::lround(SampleAt(microphoneGrowth_, origin_));
    long monitorFirst = std::lround(SampleAt(monitorGrowth_, origin_));
    // The file with less sound after the origin sets the length: 100000 samples from 4800 on leave
    // 95200, 99000 from 4300 on leave 94700, so 94700 frames are written.
    long frames = std::min(static_cast<long>(microphone.size()) - microphoneFirst,
                           static_cast<long>(monitor.size()) - monitorFirst);
    if (frames <= 0) throw std::runtime_error("the recordings hold nothing after their start");
    PcmAudio audio{rate_, 2, {}};
    audio.samples.reserve(static_cast<size_t>(frames) * 2);
    // The fitted line may put the origin before a file's first sample, giving a negative index;
    // those frames become silence and the two channels stay aligned.
    auto at = [](const std::vector<int16_t>& samples, long index) {
        return index >= 0 && index < static_cast<long>(samples.size()) ? samples[static_cast<size_t>(index)] : int16_t{0};
    };
    for (long frame = 0; frame < frames; ++frame) {
        audio.samples.push_back(at(microphone, microphoneFirst + frame));
        audio.samples.push_back(at(monitor, monitorFirst + frame));
    }
    WriteWav(path_, audio);
}
