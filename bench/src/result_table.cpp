/*
 * Prints one table row for each measured tool and a list of targets marked met or NOT met, and
 * judges whether the measurement held. Figures stay in seconds, or seconds of processor time per
 * second, until they are printed. The run with no tool serves twice: its delays are the method's
 * error, and its server time is the baseline taken off each tool's. A missing latency means that
 * no delay could be worked out, so it is tested before each use. The two peer indexes in the
 * results must point into their list of peers.
 */
#include "result_table.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "table_text.h"

namespace {

// Turns seconds into milliseconds, and a processor share into ms per second: 0.0123 of a core is
// 12.3 ms/s.
constexpr double kMs = 1000;
constexpr double kLargestMethodError = 0.001;
constexpr double kLargestLatency = 0.006;
constexpr double kWorstOverMedian = 0.001;
constexpr double kLargestDrift = 0.0005;
constexpr double kProcessorOverPacat = 1.5;
constexpr double kLatestFirstSound = 0.5;
// A shorter run only gets "(short run)" beside its counts; the target is judged in the same way.
constexpr double kFullRunSeconds = 60;
constexpr double kOverGraphLoopback = 0.0001;
// A share of one core: 0.01 is 1 %, or 10 ms/s.
constexpr double kMostOwnProcessorShare = 0.01;

std::string Ms(const std::optional<double>& seconds) { return seconds ? Fixed(*seconds * kMs) : "-"; }

// The pairing holds one entry for each click that was due, paired or not, so this counts the lost
// ones too.
int Due(const ToolFigures& figures) { return static_cast<int>(figures.recording.pairing.delays.size()); }

// True also promises that latency is there, which FastestPeer relies on. Doubling the lost clicks
// avoids rounding: of 61 due, 30 lost passes (60) and 31 does not (62).
bool PassedMostClicks(const ToolFigures& figures) {
    return figures.recording.latency && figures.recording.pairing.Lost() * 2 <= Due(figures);
}

// The method's error is the distance between the two copies, whichever side leads.
LatencySummary Distances(const ToolFigures& figures) {
    // Delays may be slightly negative here. Left signed, -2 ms would never show as the worst, and
    // opposite signs could bring the median near zero.
    std::vector<double> distances;
    for (double delay : figures.recording.pairing.Delays()) distances.push_back(std::fabs(delay));
    // Summarise needs at least one delay, so callers first check that the recording has a latency.
    return Summarise(distances);
}

// What the server spends for the tool: its processor time over what it spends when the
// microphone is recorded with no tool (the same recording and player).
double ServerShare(const ToolFigures& figures, const BenchResults& results) {
    // Two runs vary a little, so a tool may seem to cost less than none. With a baseline of 0.022,
    // 0.030 gives 0.008 and 0.021 gives 0.
    return std::max(0.0, figures.serverProcessorShare - results.methodError.serverProcessorShare);
}

// A tool with no processor figure of its own counts as 0 here, leaving just the server's part.
double WithServerShare(const ToolFigures& figures, const BenchResults& results) {
    return figures.processorShare.value_or(0) + ServerShare(figures, results);
}

// The latency is passed in apart from the figures because the method's row shows distances, not
// the signed delays of its recording. The cells must keep the order and number of the header in
// PrintTable.
void PrintRow(std::ostream& out, const ToolFigures& figures, const BenchResults& results,
              const std::optional<LatencySummary>& latency, const std::optional<double>& fastest) {
    // Told by address, so the method's row must be printed from results itself; a copy would be
    // treated as a tool.
    bool isMethodError = &figures == &results.methodError;
    const RecordingFigures& recording = figures.recording;
    // The test above zero keeps a zero or negative median from being divided by. A median of 5.5
    // ms against 5 ms gives 1.1.
    std::string ratio = latency && fastest && *fastest > 0 ? Fixed(latency->median / *fastest) : "-";
    out << "| " << TableText(figures.name) << (figures.endedEarly ? " (ended early)" : "") << " | "
        << (latency ? Ms(latency->median) : "lost") << " | " << (latency ? Ms(latency->worst) : "-") << " | "
        << (latency ? Ms(latency->drift) : "-") << " | " << Due(figures) << " | " << recording.pairing.Lost() << " | "
        << recording.pairing.extra << " | " << recording.breaks << " | " << ratio << " | "
        << (figures.processorShare ? Fixed(*figures.processorShare * kMs, 1) : figures.runsInServer ? "in server" : "-")
        << " | "
        << Fixed(figures.serverProcessorShare * kMs, 1) << " | "
        << (isMethodError ? "-" : Fixed(WithServerShare(figures, results) * kMs, 1)) << " | "
        << (figures.residentMiB ? Fixed(*figures.residentMiB, 1) : "-") << " | "
        << (recording.firstSound ? Fixed(*recording.firstSound * kMs, 0) : "-") << " |\n";
}

void PrintTarget(std::ostream& out, const std::string& target, const std::string& measured, bool met) {
    out << "- " << target << ": " << measured << " - " << (met ? "met" : "NOT met") << "\n";
}

// Where PipeWire moves the sound itself, the program adds no delay to its graph's own cycle and
// spends next to nothing while the sound plays.
void PrintGraphTargets(std::ostream& out, const BenchResults& results) {
    const ToolFigures& ours = results.ours;
    // Reads the index without a check; the caller makes sure that it is set.
    const ToolFigures& loopback = results.peers[*results.graphLoopback];
    if (ours.recording.latency && loopback.recording.latency) {
        // Signed, so being faster than the loopback always passes: 6.05 against 6.00 ms is met,
        // 6.20 is not.
        double over = ours.recording.latency->median - loopback.recording.latency->median;
        PrintTarget(out, "median at most " + loopback.name + "'s + 0.1 ms",
                    Ms(ours.recording.latency->median) + " against " + Ms(loopback.recording.latency->median) + " ms",
                    over <= kOverGraphLoopback);
    }
    // Only the program's own processes count here, without the server's share that the pacat
    // target adds.
    if (ours.processorShare) {
        PrintTarget(out, "the program's own processor time at most 1 % of one core",
                    Fixed(*ours.processorShare * 100, 2) + " %", *ours.processorShare <= kMostOwnProcessorShare);
    }
}

}  // namespace

std::optional<size_t> FastestPeer(const BenchResults& results) {
    std::optional<size_t> fastest;
    for (size_t i = 0; i < results.peers.size(); ++i) {
        const ToolFigures& peer = results.peers[i];
        // PassedMostClicks comes first, so both medians exist when compared. The strict comparison
        // keeps the earlier peer on a tie, and with no peer that qualifies the result stays empty.
        if (PassedMostClicks(peer) &&
            (!fastest || peer.recording.latency->median < results.peers[*fastest].recording.latency->median))
            fastest = i;
    }
    return fastest;
}

void PrintTable(std::ostream& out, const BenchResults& results) {
    std::optional<size_t> fastestPeer = FastestPeer(results);
    std::optional<double> fastest;
    if (fastestPeer) fastest = results.peers[*fastestPeer].recording.latency->median;
    out << "| tool | median ms | worst ms | drift ms | clicks | lost | extra | breaks | vs fastest peer"
           " | CPU ms/s | server CPU ms/s | CPU and server's share ms/s | RSS MiB | first sound ms |\n"
        << "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    std::optional<LatencySummary> error;
    if (results.methodError.recording.latency) error = Distances(results.methodError);
    // No fastest peer is passed, so this row shows "-" for the ratio.
    PrintRow(out, results.methodError, results, error, std::nullopt);
    PrintRow(out, results.ours, results, results.ours.recording.latency, fastest);
    for (const ToolFigures& peer : results.peers) PrintRow(out, peer, results, peer.recording.latency, fastest);
}

void PrintTargets(std::ostream& out, const BenchResults& results, double clicksSeconds) {
    const ToolFigures& ours = results.ours;
    const std::optional<LatencySummary>& latency = ours.recording.latency;
    std::optional<size_t> fastestPeer = FastestPeer(results);
    out << "Targets for " << ours.name << ":\n";
    if (!latency) {
        PrintTarget(out, "sound passes", "every click lost", false);
    } else {
        // The 0 only fills in when no peer qualifies; the target then counts as not met. Otherwise
        // both limits must hold: 5.2 ms against 5.5 passes, while 6.3 against 7.0 fails on the 6
        // ms.
        double fastest = fastestPeer ? results.peers[*fastestPeer].recording.latency->median : 0;
        PrintTarget(out, "median at most the fastest peer's and at most 6 ms",
                    Ms(latency->median) + " ms against " + (fastestPeer ? Ms(fastest) + " ms" : "no peer measured"),
                    fastestPeer && latency->median <= fastest && latency->median <= kLargestLatency);
        PrintTarget(out, "worst click within 1 ms of the median", Ms(latency->worst - latency->median) + " ms over",
                    latency->worst - latency->median <= kWorstOverMedian);
        // Drift either way counts, so its size is judged while the printed figure keeps its sign.
        PrintTarget(out, "no drift (under 0.5 ms)", Ms(latency->drift) + " ms",
                    std::fabs(latency->drift) < kLargestDrift);
    }
    const RecordingFigures& recording = ours.recording;
    std::ostringstream faults;
    faults << recording.pairing.Lost() << " lost, " << recording.pairing.extra << " extra, " << recording.breaks
           << " breaks over " << Fixed(clicksSeconds, 0) << " s" << (clicksSeconds < kFullRunSeconds ? " (short run)" : "");
    // Latency is asked for as well because the tone is not checked without it: breaks would stay
    // 0, and with no click due nothing would be lost either.
    PrintTarget(out, "no click lost, no gap or repeated sound", faults.str(),
                latency && recording.pairing.Lost() == 0 && recording.pairing.extra == 0 && recording.breaks == 0);
    // Left out when there is no pacat pair or either side has no processor figure, rather than
    // printed as not met.
    if (results.pacatPair && ours.processorShare && results.peers[*results.pacatPair].processorShare) {
        // Both sides carry their server share, so work moved into the server still counts. If
        // pacat's pair comes to 6 ms/s, ours may reach 9.
        double pacat = WithServerShare(results.peers[*results.pacatPair], results);
        double mine = WithServerShare(ours, results);
        PrintTarget(out, "processor time, with the server's share, at most 1.5 times pacat's pair",
                    Fixed(mine * kMs, 1) + " against " + Fixed(pacat * kMs, 1) + " ms/s (own processes " +
                        Fixed(*ours.processorShare * kMs, 1) + " against " +
                        Fixed(*results.peers[*results.pacatPair].processorShare * kMs, 1) + ")",
                    mine <= kProcessorOverPacat * pacat);
    }
    PrintTarget(out, "first sound within 500 ms of start", recording.firstSound ? Ms(recording.firstSound) + " ms" : "none",
                recording.firstSound && *recording.firstSound <= kLatestFirstSound);
    if (results.graphLoopback) PrintGraphTargets(out, results);
}

// Gives the first reason found and leaves why untouched when all holds. Our own tool is not looked
// at: its failures show as missed targets.
bool MethodHeld(const BenchResults& results, size_t clicksPlayed, std::string* why) {
    const ToolFigures& method = results.methodError;
    // The counts must be equal, so a stray extra click fails just as a missing one does.
    if (method.recording.clicksHeard != clicksPlayed) {
        *why = "the microphone heard " + std::to_string(method.recording.clicksHeard) + " of " +
               std::to_string(clicksPlayed) + " clicks";
        return false;
    }
    if (!method.recording.latency || method.recording.pairing.Lost() > 0) {
        *why = "the same source recorded twice lost clicks";
        return false;
    }
    // One paired click is enough for a peer here; the stricter half of all clicks applies only to
    // the choice of the fastest.
    for (const ToolFigures& peer : results.peers)
        if (!peer.recording.latency) {
            *why = peer.name + " passed no click";
            return false;
        }
    return true;
}

// The latency test must come first, as Distances can't work on no delays. A largest distance of
// 0.8 ms passes and 1.2 ms does not.
bool MethodErrorIsSmall(const BenchResults& results) {
    return results.methodError.recording.latency && Distances(results.methodError).worst <= kLargestMethodError;
}
