// Measures how long sound takes from the microphone to the speakers through the program and
// through the tools a user would otherwise pick, in one private sound server, and prints the
// table and the program's targets. Exits 1 when the measurement itself did not hold.
#include <gst/gst.h>
#include <unistd.h>

#include <iostream>
#include <memory>

#include "bench_options.h"
#include "benchmark_run.h"
#include "busy_speakers.h"
#include "click_track.h"
#include "hand_made_links.h"
#include "interruption.h"
#include "measured_tools.h"
#include "pacat_pair.h"
#include "private_sound_server.h"
#include "result_table.h"
#include "server_processes.h"
#include "subprocess.h"
#include "table_text.h"
#include "tool_measurement.h"

namespace {

// The peers in the order of the table; *pacat is where the pacat pair is, whose processor
// time ours is held to, and on PipeWire *loopback where pw-loopback is, whose delay ours is.
std::vector<std::unique_ptr<MeasuredTool>> Peers(const test_support::PrivateSoundServer& server, bool pipeWire,
                                                 const std::string& logs, size_t* pacat, std::optional<size_t>* loopback) {
    std::vector<std::unique_ptr<MeasuredTool>> peers;
    // Each index is read from peers.size() just before its tool is added, so it has to stay
    // directly above that push_back. Here pacat becomes 0 and loopback 1.
    if (pipeWire) {
        *pacat = peers.size();
        peers.push_back(PacatPair(server, logs));
        *loopback = peers.size();
        peers.push_back(std::make_unique<CommandChain>(
            "pw-loopback", std::vector<std::vector<std::string>>{{"pw-loopback", "-C", "frontmic", "-P", "speakers"}},
            logs + "/pw-loopback.log", false));
        // Only the plain pw-loopback above is the one our delay is held to; this variant counts
        // among the peers when the fastest is sought.
        peers.push_back(std::make_unique<CommandChain>(
            "pw-loopback -l 0",
            std::vector<std::vector<std::string>>{{"pw-loopback", "-l", "0", "-C", "frontmic", "-P", "speakers"}},
            logs + "/pw-loopback.log", false));
        // Each pair names a microphone port and the speaker port it feeds, left to left and right
        // to right.
        peers.push_back(std::make_unique<HandMadeLinks>(
            "pw-link by hand", server,
            std::vector<std::pair<std::string, std::string>>{{"frontmic:capture_FL", "speakers:playback_FL"},
                                                             {"frontmic:capture_FR", "speakers:playback_FR"}}));
        return peers;
    }
    // On PulseAudio *loopback is left untouched and so stays empty, which later leaves out the
    // targets that compare with PipeWire's graph. The pacat pair's index is 2 here.
    peers.push_back(std::make_unique<ServerModule>("module-loopback (default)", server,
                                                   std::vector<std::string>{"module-loopback", "source=frontmic", "sink=speakers"}));
    peers.push_back(std::make_unique<ServerModule>(
        "module-loopback latency_msec=5", server,
        std::vector<std::string>{"module-loopback", "source=frontmic", "sink=speakers", "latency_msec=5"}));
    *pacat = peers.size();
    peers.push_back(PacatPair(server, logs));
    peers.push_back(std::make_unique<CommandChain>(
        "gst-launch-1.0 pulsesrc ! queue ! pulsesink",
        std::vector<std::vector<std::string>>{
            {"gst-launch-1.0", "-q", "pulsesrc", "device=frontmic", "!", "queue", "!", "pulsesink", "device=speakers"}},
        logs + "/gst-launch.log", false));
    return peers;
}

// Measures everything in one private server and prints the result. Returns 0 when the measurement
// held and 1 when it did not; a missed target does not change that.
int RunBench(const BenchOptions& options) {
    std::string work = MakeWorkDirectory(options.keepDirectory, "latency");
    std::unique_ptr<test_support::PrivateSoundServer> server = test_support::StartSoundServer(
        options.pipeWire ? test_support::SoundServerKind::PipeWire : test_support::SoundServerKind::PulseAudio);
    // Has to come before the tools are made: ours and the command chains are given no server of
    // their own.
    server->ApplyEnvironment();
    BenchSetup setup;
    setup.server = server.get();
    setup.serverPids = ServerProcesses(*server);
    setup.inGraph = options.pipeWire;
    setup.taking = options.taking;
    // PipeWire's graph runs at 48 kHz: the recording inside it takes that rate.
    if (options.pipeWire) setup.shape.rate = 48000;
    setup.shape.clicksSeconds = options.clicksSeconds;
    setup.shape.seed = options.seed;
    setup.workDirectory = work;
    // PipeWire is recorded port by port, so the left channel is named on both sides; PulseAudio is
    // recorded by source name.
    setup.microphone = options.pipeWire ? "frontmic:capture_FL" : "frontmic";
    setup.speakerMonitor = options.pipeWire ? "speakers:monitor_FL" : "speakers.monitor";
    setup.trackPath = work + "/clicks.wav";
    // The shape must be complete by now. Its rate, length and seed settle the track, and the file
    // below is written at the same rate, so a later change would leave the two at odds.
    ClickTrack track = MakeClickTrack(setup.shape);
    // Kept as the count that the microphone must hear exactly for the measurement to hold.
    setup.clicksPlayed = track.clickStarts.size();
    WriteWav(setup.trackPath, PcmAudio{setup.shape.rate, 1, track.samples});

    // Declared after server, so it is destroyed before it when an exception leaves this function.
    std::unique_ptr<CommandChain> busy;
    // Started before the first measurement, so what the server spends on this client is also in
    // the method's own figure, which is subtracted from every tool's.
    if (options.speakersBusy) busy = SpeakersKeptBusy(work, setup.shape.rate);
    std::cout << "Latency benchmark, " << RunFacts() << "\n"
              << setup.clicksPlayed << " clicks at irregular times over " << options.clicksSeconds
              << " s for each tool; "
              << (options.pipeWire ? "private PipeWire, recorded inside its graph, "
                                   : "private PulseAudio server, the speakers' monitor taken by " +
                                         TakingName(options.taking) + ", ")
              << setup.shape.rate << " Hz; "
              << (options.speakersBusy ? "another client playing silence into the speakers throughout"
                                       : "nothing else on the speakers")
              << "\n\n";

    BenchResults results;
    // Measured first and with no tool running. It shows the method's own error and gives the
    // server's processor time that the table subtracts from each tool's.
    results.methodError = MeasureSameSourceTwice(setup);
    CommandChain ours("audio-passthrough (ours)", {{options.program}}, work + "/audio-passthrough.log", true);
    results.ours = MeasureTool(ours, setup);
    // Without peers both indexes in results stay empty, and the targets that need them are not
    // printed.
    if (options.peers) {
        size_t pacat = 0;
        for (auto& peer : Peers(*server, options.pipeWire, work, &pacat, &results.graphLoopback)) {
            // Results are added in the order of the tools, one for each, so the indexes that Peers
            // worked out fit results.peers as well.
            results.peers.push_back(MeasureTool(*peer, setup));
        }
        results.pacatPair = pacat;
    }

    // Every measurement is done by now, so nothing needs the extra client any longer.
    if (busy) busy->Stop();
    PrintTable(std::cout, results);
    std::cout << "\n";
    PrintTargets(std::cout, results, options.clicksSeconds);
    std::string why;
    // The table and targets are printed even when this fails, so the figures can still be looked
    // at beside the reason.
    bool held = MethodHeld(results, setup.clicksPlayed, &why);
    if (!held) std::cout << "\nThe measurement did not hold: " << why << "\n";
    if (held && !MethodErrorIsSmall(results))
        std::cout << "\nThe same source recorded twice differed by over 1 ms: the figures are that uncertain.\n";
    // Reached whether or not the measurement held; the flag tells whether the user asked for a
    // directory to keep.
    FinishWorkDirectory(work, options.keepDirectory.has_value());
    return held ? 0 : 1;
}

}  // namespace

// A line that is not understood ends with 2, apart from the 1 that RunBench gives when a
// measurement did not hold.
int main(int argc, char** argv) {
    std::string error;
    std::optional<BenchOptions> options = ParseBenchOptions(argc, argv, &error);
    if (!options) {
        std::cerr << error << "\n" << kBenchUsage;
        return 2;
    }
    return RunBenchmark("latency-bench", [&options] { return RunBench(*options); });
}
