// Starts and stops the program again and again on one private sound server, as a user would:
// each run must show the typical run to the byte, play a tone from the microphone on the
// speakers, end with status 0 at a key (or by SIGKILL with --kill), and leave nothing of it on
// the server: no client, no stream, and on PipeWire no link from the microphone's ports.
//
//   build/bench/starts [--server pulseaudio|pipewire] [--runs N] [--kill]     (N: 50 by default)
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "benchmark_run.h"
#include "expected_console_text.h"
#include "private_pipewire.h"
#include "private_sound_server.h"
#include "program_session.h"
#include "pty_process.h"
#include "scripted_devices.h"
#include "server_option.h"
#include "server_recorder.h"
#include "tone_analysis.h"

namespace {

using namespace std::chrono_literals;

const int RATE = 48000;
// The tone is played at half of full scale: a quarter of its level counts as heard.
const int HEARD_LEVEL = static_cast<int>(0.5 * 32767 / std::sqrt(2.0) / 4);
constexpr auto HEARING_LIMIT = 5s;
constexpr auto LEAVING_LIMIT = 5s;

struct Options {
    bool pipeWire = false;
    int runs = 50;
    bool kill = false;
};

bool ParseOptions(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        std::string error;
        if (word == "--kill") {
            options->kill = true;
        } else if (word == "--server" && i + 1 < argc) {
            if (!ReadServerOption(argv[++i], &options->pipeWire, &error)) {
                std::cerr << error << "\n";
                return false;
            }
        } else if (word == "--runs" && i + 1 < argc) {
            options->runs = std::atoi(argv[++i]);
            if (options->runs < 1) return false;
        } else {
            return false;
        }
    }
    return true;
}

bool PollUntil(test_support::PtyProcess& program, const std::function<bool()>& done, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        program.Pump(20ms);
    }
    return true;
}

// What the server still holds of the process: its clients and streams, and on PipeWire the
// links from the microphone's ports, which only the program makes.
std::string LeftOf(const test_support::PrivateSoundServer& server, pid_t pid) {
    std::string left;
    const std::string ours = "application.process.id = \"" + std::to_string(pid) + "\"";
    for (const char* kind : {"clients", "sink-inputs", "source-outputs"}) {
        std::string listed;
        server.Pactl({"list", kind}, &listed);
        if (listed.find(ours) != std::string::npos) left += std::string(kind) + " ";
    }
    if (auto* pipeWire = dynamic_cast<const test_support::PrivatePipeWire*>(&server)) {
        for (const std::string& link : pipeWire->Links())
            if (link.rfind("frontmic:", 0) == 0) left += "link " + link + " ";
    }
    return left;
}

// One start and stop; the empty string when every check held, else what did not.
std::string OneRun(const test_support::PrivateSoundServer& server, const test_support::ScriptedDevices& devices,
                   int run, bool kill) {
    test_support::PtyOptions options = test_support::SoundServerProgramOptions(devices, server);
    test_support::PtyProcess program({AUDIO_PASSTHROUGH_PATH}, options);
    if (!program.WaitForStdout(test_support::kPromptLine)) return "no prompt";
    std::string path = devices.FileNamed("speakers-" + std::to_string(run) + ".raw");
    bool heard = false;
    {
        test_support::ServerRecorder recorder("speakers.monitor", path, server.Environment(), RATE);
        heard = PollUntil(program, [&] {
            test_support::Samples samples = test_support::ReadSamples(path);
            return test_support::FirstSoundAt(samples, HEARD_LEVEL) < samples.size();
        }, HEARING_LIMIT);
    }
    std::string failures;
    if (!heard) failures += "no sound; ";
    if (kill) {
        program.Signal(SIGKILL);
        if (!program.WaitForExit().KilledBy(SIGKILL)) failures += "not ended by SIGKILL; ";
    } else {
        program.Type("k");
        if (!program.WaitForExit().Exited(0)) failures += "status not 0; ";
        if (program.StandardOutput() != test_support::TypicalRunOutput()) failures += "output not the typical run; ";
    }
    std::string left;
    auto deadline = std::chrono::steady_clock::now() + LEAVING_LIMIT;
    while (!(left = LeftOf(server, program.Pid())).empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
    }
    if (!left.empty()) failures += "left on the server: " + left;
    return failures;
}

int Measure(const Options& options) {
    std::unique_ptr<test_support::PrivateSoundServer> server = test_support::StartSoundServer(
        options.pipeWire ? test_support::SoundServerKind::PipeWire : test_support::SoundServerKind::PulseAudio);
    test_support::ScriptedDevices devices;
    if (!server->PlayTone("feed", 1000)) throw std::runtime_error("cannot play the tone");
    std::printf("%d starts and stops (%s) on a private %s\n", options.runs, options.kill ? "SIGKILL" : "a key",
                options.pipeWire ? "PipeWire" : "PulseAudio");
    int failed = 0;
    auto start = std::chrono::steady_clock::now();
    for (int run = 1; run <= options.runs; ++run) {
        std::string failures = OneRun(*server, devices, run, options.kill);
        if (failures.empty()) continue;
        ++failed;
        std::printf("run %d: %s\n", run, failures.c_str());
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d of %d runs held every check (%.0f s)\n", options.runs - failed, options.runs, seconds);
    return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        std::cerr << "usage: starts [--server pulseaudio|pipewire] [--runs N] [--kill]\n";
        return 2;
    }
    return RunBenchmark("starts", [&options] { return Measure(options); });
}
