// The delay of the Windows build under Wine 10, start after start, beside the Linux build and
// pacat's pair on the same private PulseAudio server: each start's median delay from the
// microphone to the speakers, its spread within the start, and its rises of more than 20 ms
// (a jump: Wine's renderer falling behind and never catching up). Exits 1 when the
// measurement itself did not hold.
#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "benchmark_run.h"
#include "busy_speakers.h"
#include "click_track.h"
#include "interruption.h"
#include "latency_stats.h"
#include "measured_tools.h"
#include "pacat_pair.h"
#include "private_sound_server.h"
#include "server_processes.h"
#include "subprocess.h"
#include "table_text.h"
#include "tool_measurement.h"
#include "wav_file.h"
#include "wine_latency_options.h"

namespace {

// A rise of the delay between one click and the next by more than this is a jump.
constexpr double kJumpSeconds = 0.020;

struct StartFigures {
    std::vector<double> delays;  // seconds, per click heard at both ends, in order
    int lost = 0;
    int extra = 0;
    int breaks = 0;
    int jumps = 0;
    std::optional<double> firstSound;
    bool endedEarly = false;
};

StartFigures FiguresOf(const ToolFigures& figures) {
    StartFigures start;
    start.delays = figures.recording.pairing.Delays();
    start.lost = figures.recording.pairing.Lost();
    start.extra = figures.recording.pairing.extra;
    start.breaks = figures.recording.breaks;
    start.firstSound = figures.recording.firstSound;
    start.endedEarly = figures.endedEarly;
    for (size_t i = 1; i < start.delays.size(); ++i)
        if (start.delays[i] - start.delays[i - 1] > kJumpSeconds) ++start.jumps;
    return start;
}

std::string Ms(double seconds) { return Fixed(seconds * 1000, 1); }

void PrintHeader(std::ostream& out) {
    out << "| start | median ms | least ms | most ms | spread ms | jumps | clicks | lost | extra | breaks | "
           "first sound ms |\n"
        << "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
}

void PrintRow(std::ostream& out, const std::string& name, const StartFigures& start) {
    out << "| " << TableText(name) << " | ";
    if (start.delays.empty()) {
        out << "lost | - | - | - | - | 0 | " << start.lost << " | " << start.extra << " | " << start.breaks << " | - |\n";
        return;
    }
    auto [least, most] = std::minmax_element(start.delays.begin(), start.delays.end());
    out << Ms(Median(start.delays)) << " | " << Ms(*least) << " | " << Ms(*most) << " | " << Ms(*most - *least)
        << " | " << start.jumps << " | " << start.delays.size() << " | " << start.lost << " | " << start.extra
        << " | " << start.breaks << " | " << (start.firstSound ? Fixed(*start.firstSound * 1000, 0) : "-")
        << (start.endedEarly ? " (ended early)" : "") << " |\n";
}

int RunBench(const WineLatencyOptions& options) {
    std::string work = MakeWorkDirectory(options.keepDirectory, "wine-latency");
    // Wine's first boot of a prefix takes seconds; it is done before any start is measured.
    if (test_support::Run({options.underWine, "--prefix", options.windowsProgram}, {}) != 0)
        throw std::runtime_error("cannot make the Wine prefix");
    std::unique_ptr<test_support::PrivateSoundServer> server =
        test_support::StartSoundServer(test_support::SoundServerKind::PulseAudio);
    server->ApplyEnvironment();
    // Wine's renderer of the waveOut category plays to the default output device, whatever
    // the name it was found by; on this server the default is the microphone's feed. It is
    // set before any stream opens, for PulseAudio moves open streams to a new default.
    if (server->Pactl({"set-default-sink", "speakers"}) != 0) throw std::runtime_error("cannot set the default sink");

    BenchSetup setup;
    setup.server = server.get();
    setup.serverPids = ServerProcesses(*server);
    setup.shape.clicksSeconds = options.clicksSeconds;
    // Wine takes a few seconds to start: the clicks begin once every tool plays.
    setup.shape.leadInSeconds = options.leadInSeconds + options.settleSeconds;
    setup.workDirectory = work;
    setup.microphone = "frontmic";
    setup.speakerMonitor = "speakers.monitor";
    setup.trackPath = work + "/clicks.wav";
    ClickTrack track = MakeClickTrack(setup.shape);
    setup.clicksPlayed = track.clickStarts.size();
    WriteWav(setup.trackPath, PcmAudio{setup.shape.rate, 1, track.samples});

    std::unique_ptr<CommandChain> busy;
    if (options.speakersBusy) {
        busy = SpeakersKeptBusy(work, setup.shape.rate);
        PauseFor(1);
    }
    std::cout << "Wine latency benchmark, " << RunFacts() << "\n"
              << setup.clicksPlayed << " clicks at irregular times over " << options.clicksSeconds
              << " s a start, after a lead-in of " << options.leadInSeconds << " s; private PulseAudio server, "
              << (options.speakersBusy ? "another client playing silence into the speakers throughout"
                                       : "nothing else on the speakers")
              << "; the Windows build starts " << Fixed(options.settleSeconds, 1)
              << " s after the devices began to carry sound"
              << ", both monitors recorded together at " << setup.shape.rate << " Hz\n\n";

    ToolFigures method = MeasureSameSourceTwice(setup);
    PrintHeader(std::cout);
    PrintRow(std::cout, "same source recorded twice (method error)", FiguresOf(method));
    if (method.recording.clicksHeard != setup.clicksPlayed || method.recording.pairing.Lost() > 0) {
        std::cout << "\nThe measurement did not hold: the same source recorded twice lost clicks.\n";
        return 1;
    }
    if (options.linuxProgram) {
        CommandChain linux_build("Linux build (audio-passthrough)", {{*options.linuxProgram}}, work + "/linux.log", true);
        PrintRow(std::cout, "Linux build", FiguresOf(MeasureTool(linux_build, setup)));
        std::unique_ptr<MeasuredTool> pacat = PacatPair(*server, work);
        PrintRow(std::cout, "pacat pair (5 ms)", FiguresOf(MeasureTool(*pacat, setup)));
    }
    // The settling is a pause before Wine, in the command itself, so that it is the start's.
    std::vector<std::string> wine = {"sh", "-c", "sleep " + Fixed(options.settleSeconds, 1) + " && exec \"$0\" \"$@\"",
                                     options.underWine, options.windowsProgram};
    if (options.wineDebug) wine.push_back(*options.wineDebug);
    std::vector<double> medians;
    int jumps = 0, emptyStarts = 0;
    for (int start = 1; start <= options.starts; ++start) {
        CommandChain windows_build("Windows build under Wine 10", {wine},
                                   work + "/wine-start-" + std::to_string(start) + ".log", false);
        StartFigures figures = FiguresOf(MeasureTool(windows_build, setup));
        PrintRow(std::cout, "Windows build, start " + std::to_string(start), figures);
        std::cout.flush();
        if (figures.delays.empty()) {
            ++emptyStarts;
            continue;
        }
        medians.push_back(Median(figures.delays));
        jumps += figures.jumps;
    }
    if (!medians.empty()) {
        auto [least, most] = std::minmax_element(medians.begin(), medians.end());
        std::cout << "\nWindows build under Wine 10: medians " << Ms(*least) << " to " << Ms(*most) << " ms over "
                  << medians.size() << " starts, " << jumps << " jumps (rises over " << Ms(kJumpSeconds)
                  << " ms from one click to the next), " << emptyStarts << " starts with no click through\n";
    }
    std::cout << "The method's error: the same source recorded twice differed by "
              << Ms(Median(method.recording.pairing.Delays())) << " ms\n";
    if (busy) busy->Stop();
    FinishWorkDirectory(work, options.keepDirectory.has_value());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    std::optional<WineLatencyOptions> options = ParseWineLatencyOptions(argc, argv, &error);
    if (!options) {
        std::cerr << error << "\n" << kWineLatencyUsage;
        return 2;
    }
    return RunBenchmark("wine-latency-bench", [&options] { return RunBench(*options); });
}
