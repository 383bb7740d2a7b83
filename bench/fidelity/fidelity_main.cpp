// Measures how faithfully sound passes from the microphone to the speakers through the
// program and through the tools a user would otherwise pick, on private sound servers whose
// devices run at each rate asked for, and prints the tables and the program's targets.
// Exits 1 when the measurement itself did not hold.
#include <gst/gst.h>

#include <iostream>
#include <memory>

#include "benchmark_run.h"
#include "busy_speakers.h"
#include "fidelity_options.h"
#include "fidelity_table.h"
#include "hand_made_links.h"
#include "interruption.h"
#include "pacat_pair.h"
#include "private_pulse.h"
#include "server_processes.h"
#include "subprocess.h"
#include "table_text.h"

namespace {

// The program's devices as the tests make them, each running at the rate given.
std::string DevicesAt(int rate) {
    // Puts the rate straight after each module's name: at 44100, "module-null-sink sink_name=x"
    // becomes "module-null-sink rate=44100 sink_name=x". The spaces around atRate stand in for the
    // one replaced.
    std::string script = test_support::PrivatePulse::StandardDevices();
    std::string atRate = " rate=" + std::to_string(rate) + " ";
    // A changed entry still matches the name and its space, so the search goes on from at + 1;
    // from the same place it would find that entry forever.
    for (const std::string module : {"module-null-sink", "module-remap-source"})
        for (size_t at = script.find(module + " "); at != std::string::npos; at = script.find(module + " ", at + 1))
            script.replace(at + module.size(), 1, atRate);
    return script;
}

std::vector<std::unique_ptr<MeasuredTool>> Loopbacks(const FidelityOptions& options,
                                                     const test_support::PrivateSoundServer& server,
                                                     const std::string& logs) {
    std::vector<std::unique_ptr<MeasuredTool>> loopbacks;
    // PulseAudio has one loopback to compare, its own module; the three below need PipeWire's
    // tools and ports.
    if (!options.pipeWire) {
        loopbacks.push_back(std::make_unique<ServerModule>(
            "module-loopback latency_msec=5", server,
            std::vector<std::string>{"module-loopback", "source=frontmic", "sink=speakers", "latency_msec=5"}));
        return loopbacks;
    }
    loopbacks.push_back(std::make_unique<CommandChain>(
        "pw-loopback", std::vector<std::vector<std::string>>{{"pw-loopback", "-C", "frontmic", "-P", "speakers"}},
        logs + "/pw-loopback.log", false));
    loopbacks.push_back(std::make_unique<CommandChain>(
        "pw-loopback -l 0",
        std::vector<std::vector<std::string>>{{"pw-loopback", "-l", "0", "-C", "frontmic", "-P", "speakers"}},
        logs + "/pw-loopback.log", false));
    // Links are made port by port, left to left and right to right.
    loopbacks.push_back(std::make_unique<HandMadeLinks>(
        "pw-link by hand", server,
        std::vector<std::pair<std::string, std::string>>{{"frontmic:capture_FL", "speakers:playback_FL"},
                                                         {"frontmic:capture_FR", "speakers:playback_FR"}}));
    return loopbacks;
}

RateResults MeasureAtRate(const FidelityOptions& options, int rate, const std::string& work) {
    // Declared first and so destroyed last: the tools, the busy player and the setup below refer
    // to this server and must go before it.
    std::unique_ptr<test_support::PrivateSoundServer> server = test_support::StartSoundServer(
        options.pipeWire ? test_support::SoundServerKind::PipeWire : test_support::SoundServerKind::PulseAudio,
        DevicesAt(rate));
    // Has to come before any tool or recorder is started, for child processes inherit this
    // environment and find the private server through it.
    server->ApplyEnvironment();
    FidelitySetup setup;
    setup.server = server.get();
    setup.serverPids = ServerProcesses(*server);
    setup.inGraph = options.pipeWire;
    setup.taking = options.taking;
    setup.track.rate = rate;
    setup.track.toneSeconds = options.toneSeconds;
    // Silence ahead of the tones rather than a late player: a player that starts on the feed
    // while the program runs upsets the microphone's stream, and the speakers ran short then.
    setup.track.leadSeconds = options.settleSeconds;
    // A tone must lie under half the rate. 15000.3 Hz does so at 44100 Hz (half is 22050) and at
    // 32000 Hz (half is 16000).
    if (rate < 48000) setup.track.tonesHz.back() = 15000.3;
    setup.workDirectory = work;
    // The rate in the name keeps the tracks of several rates apart in the one work directory.
    setup.trackPath = work + "/tones-" + std::to_string(rate) + ".wav";
    WriteWav(setup.trackPath, PcmAudio{rate, 1, MakeToneTrack(setup.track)});

    // Throughout, so that the floor's server time, which the tools' shares are counted over,
    // has it too.
    std::unique_ptr<CommandChain> busy;
    if (options.speakersBusy) busy = SpeakersKeptBusy(work, rate);
    RateResults results;
    results.rate = rate;
    // Measured before any of the tools is started, so it holds the server's work without them.
    results.floor = MeasureFloor(setup);
    CommandChain ours("audio-passthrough (ours)", {{options.program}}, work + "/audio-passthrough.log", true);
    // The same command is measured again for each run. front() below needs at least one run, so
    // options.runs must be 1 or more.
    for (int run = 0; run < options.runs; ++run) results.runs.push_back(MeasureSteady(ours, setup));
    results.ours = results.runs.front();
    // Made outside the branch because the starts further down use it as well. It therefore asks
    // the server for the devices' formats even when no peers are measured, and throws if they are
    // missing.
    std::unique_ptr<MeasuredTool> pacat = PacatPair(*server, work);
    if (options.peers) {
        results.peers.push_back(MeasureSteady(*pacat, setup));
        // This is the pair's place in peers, so it has to stay the first one pushed, ahead of the
        // loopbacks.
        results.pacatPair = 0;
        for (auto& loopback : Loopbacks(options, *server, work)) results.peers.push_back(MeasureSteady(*loopback, setup));
    }
    // Starts are measured for the program and, with peers, for the pacat pair; the loopbacks have
    // none.
    if (options.starts > 0) {
        results.starts.push_back(MeasureStarts(ours, setup, options.starts));
        if (options.peers) results.starts.push_back(MeasureStarts(*pacat, setup, options.starts));
    }
    if (busy) busy->Stop();
    return results;
}

void PrintRate(const RateResults& results, double toneSeconds) {
    std::cout << "## Devices at " << results.rate << " Hz\n\n"
              << "Each tone " << Fixed(toneSeconds, 1) << " s at -6 dBFS, fitted in 50 ms windows"
              << " (min / median / max); level and pitch against the microphone's:\n\n";
    PrintToneTable(std::cout, results);
    std::cout << "\nProcessor time:\n\n";
    PrintProcessorTable(std::cout, results);
    // The tone table's own figures come from the first run, so a table of runs adds something only
    // from the second on.
    if (results.runs.size() > 1) {
        std::cout << "\nThe program's " << results.runs.size() << " runs of the tones, each a new start:\n\n";
        PrintRunsTable(std::cout, results);
    }
    if (!results.starts.empty()) {
        std::cout << "\nStarts with a steady tone of the first frequency already in the microphone:\n\n";
        PrintStartsTable(std::cout, results);
    }
    std::cout << "\n";
    PrintTargets(std::cout, results);
    std::cout << "\n";
}

int RunBench(const FidelityOptions& options) {
    std::string work = MakeWorkDirectory(options.keepDirectory, "fidelity");
    // The parentheses around each choice are needed: << binds tighter than ?:, so without them the
    // stream itself would become the condition.
    std::cout << "Fidelity benchmark, " << RunFacts() << "\n"
              << (options.pipeWire ? "a private PipeWire with WirePlumber and pipewire-pulse, recorded inside its graph\n"
                                   : "private PulseAudio servers, each with its devices at one rate; the speakers' monitor "
                                     "taken by " + TakingName(options.taking) + "\n")
              << (options.speakersBusy ? "another client playing silence into the speakers throughout\n"
                                       : "nothing else on the speakers\n")
              << (options.settleSeconds > 0 ? "the tones from " + Fixed(options.settleSeconds, 0) + " s after each tool's start\n\n"
                                            : "the tones from each tool's start\n\n");
    bool held = true;
    // Each rate gets a server of its own, and its tables are printed before the next rate begins,
    // so a later failure does not lose them.
    for (int rate : options.rates) {
        RateResults results = MeasureAtRate(options, rate, work);
        PrintRate(results, options.toneSeconds);
        std::string why;
        // A rate that did not hold is reported and the rest are still measured. held never turns
        // back to true, so one bad rate among three is enough for exit code 1.
        if (!MethodHeld(results, &why)) {
            std::cout << "The measurement did not hold: " << why << "\n\n";
            held = false;
        }
    }
    FinishWorkDirectory(work, options.keepDirectory.has_value());
    return held ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    std::optional<FidelityOptions> options = ParseFidelityOptions(argc, argv, &error);
    if (!options) {
        std::cerr << error << "\n" << kFidelityUsage;
        // Exit code 2 marks options that could not be read, apart from the 1 for a measurement
        // that did not hold.
        return 2;
    }
    return RunBenchmark("fidelity-bench", [&options] { return RunBench(*options); });
}
