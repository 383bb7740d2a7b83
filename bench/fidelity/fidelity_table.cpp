/*
 * Prints one rate's results as Markdown tables and a list of targets, each marked met or not. The
 * floor is the baseline for the server's processor time, ours is what the targets judge, and the
 * peers are there to compare with, one of them as the yardstick for processor time. OverRuns
 * condenses repeated runs for both the runs table and the targets over runs. Missing figures print
 * as a dash in the tables, and a SINAD, level or pitch target without a figure counts as not met.
 * MethodHeld prints nothing and looks only at the floor and the peers.
 */
#include "fidelity_table.h"

#include <algorithm>
#include <cmath>

#include "table_text.h"

namespace {

constexpr double kMs = 1000;
// The target texts further down spell these limits out in words, so a changed value has to be
// changed there too.
constexpr double kLeastSinadDb = 85;
constexpr double kLeastMedianSinadDb = 88;
constexpr double kLargestLevelDb = 0.1;
constexpr double kLargestPitchPpm = 20;
constexpr double kProcessorOverPacat = 1.5;

std::string Cell(const std::optional<Spread>& spread, int decimals) {
    if (!spread) return "-";
    return Fixed(spread->min, decimals) + " / " + Fixed(spread->median, decimals) + " / " + Fixed(spread->max, decimals);
}

std::string Hz(double hz) { return Fixed(hz / 1000, 1) + " kHz"; }

void PrintToneRows(std::ostream& out, const SteadyFigures& figures) {
    for (const ToneFigures& tone : figures.tones)
        out << "| " << TableText(figures.name) << (figures.endedEarly ? " (ended early)" : "") << " | " << Hz(tone.hz)
            << " | " << Cell(tone.sinadDb, 1) << " | " << Cell(tone.levelDb, 2) << " | " << Cell(tone.pitchPpm, 1)
            << " | " << tone.windows.size() << " |\n";
}

// The server's processor time a second over what it spends for the floor.
double ServerShare(const SteadyFigures& figures, const RateResults& results) {
    // Held at 0 because the two are separate measurements, and a tool that adds next to nothing
    // can come out below the floor. With 0.030 against a floor of 0.022 the share is 0.008, which
    // is 8 ms/s.
    return std::max(0.0, figures.serverProcessorShare - results.floor.serverProcessorShare);
}

// A tool that runs in the server has no processorShare and counts 0 here, so its whole cost is the
// server's share.
double WithServerShare(const SteadyFigures& figures, const RateResults& results) {
    return figures.processorShare.value_or(0) + ServerShare(figures, results);
}

// isFloor puts dashes in the last three columns, because the floor is what they are measured
// against. The ratio divides by the pacat pair's own total, so that peer's row comes to 1; it is a
// dash when there is no pair or its total is 0.
void PrintProcessorRow(std::ostream& out, const SteadyFigures& figures, const RateResults& results, bool isFloor) {
    std::optional<double> pacat;
    if (results.pacatPair) pacat = WithServerShare(results.peers[*results.pacatPair], results);
    std::string own = figures.processorShare ? Fixed(*figures.processorShare * kMs, 1)
                      : figures.runsInServer ? "in server"
                                             : "-";
    out << "| " << TableText(figures.name) << " | " << own << " | "
        << (figures.processorShareWithStart ? Fixed(*figures.processorShareWithStart * kMs, 1) : "-") << " | "
        << Fixed(figures.serverProcessorShare * kMs, 1) << " | "
        << (isFloor ? "-" : Fixed(ServerShare(figures, results) * kMs, 1)) << " | "
        << (isFloor ? "-" : Fixed(WithServerShare(figures, results) * kMs, 1)) << " | "
        << (!isFloor && pacat && *pacat > 0 ? Fixed(WithServerShare(figures, results) / *pacat) : "-") << " |\n";
}

void PrintTarget(std::ostream& out, const std::string& target, const std::string& measured, bool met) {
    out << "- " << target << ": " << measured << " - " << (met ? "met" : "NOT met") << "\n";
}

// One tone over the program's runs: the least median, the medians' median and the least window,
// of the runs that carried it.
struct ToneOverRuns {
    double hz = 0;
    size_t carried = 0;
    // Set together or not at all; PrintRunsTargets relies on this when it reads leastWindow after
    // testing leastMedian alone.
    std::optional<double> leastMedian, medianOfMedians, leastWindow;
};

// The rows follow the tones of ours, and each run is read at the same index, so the runs must list
// their tones in that order. Three runs with medians 90, 88 and 91 and least windows 86, 84 and 87
// give a least median of 88, a median of 90 and a least window of 84.
std::vector<ToneOverRuns> OverRuns(const RateResults& results) {
    std::vector<ToneOverRuns> tones;
    for (size_t i = 0; i < results.ours.tones.size(); ++i) {
        ToneOverRuns tone;
        tone.hz = results.ours.tones[i].hz;
        std::vector<double> medians, leasts;
        for (const SteadyFigures& run : results.runs) {
            // A run that lacks the tone is left out of the figures; the only trace of it is that
            // carried stays below the number of runs.
            if (i >= run.tones.size() || !run.tones[i].sinadDb) continue;
            medians.push_back(run.tones[i].sinadDb->median);
            leasts.push_back(run.tones[i].sinadDb->min);
        }
        tone.carried = medians.size();
        if (std::optional<Spread> spread = SpreadOf(medians)) {
            tone.leastMedian = spread->min;
            tone.medianOfMedians = spread->median;
            tone.leastWindow = *std::min_element(leasts.begin(), leasts.end());
        }
        tones.push_back(tone);
    }
    return tones;
}

std::string Db(const std::optional<double>& db) { return db ? Fixed(*db, 1) : "-"; }

void PrintRunsTargets(std::ostream& out, const RateResults& results) {
    std::optional<double> leastMedian, leastWindow;
    bool everyRun = true;
    for (const ToneOverRuns& tone : OverRuns(results)) {
        // A tone missing from even one run fails both targets, however good the figures of the
        // other runs are.
        everyRun = everyRun && tone.carried == results.runs.size();
        if (!tone.leastMedian) continue;
        leastMedian = std::min(leastMedian.value_or(*tone.leastMedian), *tone.leastMedian);
        leastWindow = std::min(leastWindow.value_or(*tone.leastWindow), *tone.leastWindow);
    }
    std::string runs = " over " + std::to_string(results.runs.size()) + " runs";
    PrintTarget(out, "every tone's median SINAD at least 88 dB in every run", "least " + Db(leastMedian) + " dB" + runs,
                everyRun && leastMedian && *leastMedian >= kLeastMedianSinadDb);
    PrintTarget(out, "no window under 85 dB in any run", "least " + Db(leastWindow) + " dB" + runs,
                everyRun && leastWindow && *leastWindow >= kLeastSinadDb);
}

}  // namespace

void PrintToneTable(std::ostream& out, const RateResults& results) {
    out << "| tool | tone | SINAD dB min / median / max | level dB | pitch ppm from 2 s | windows |\n"
        << "|---|---|---:|---:|---:|---:|\n";
    PrintToneRows(out, results.floor);
    PrintToneRows(out, results.ours);
    for (const SteadyFigures& peer : results.peers) PrintToneRows(out, peer);
}

void PrintProcessorTable(std::ostream& out, const RateResults& results) {
    out << "| tool | CPU ms/s, steady | CPU ms/s, with its start | server ms/s | server's share ms/s"
           " | tool and share ms/s | vs pacat pair |\n"
        << "|---|---:|---:|---:|---:|---:|---:|\n";
    PrintProcessorRow(out, results.floor, results, true);
    PrintProcessorRow(out, results.ours, results, false);
    for (const SteadyFigures& peer : results.peers) PrintProcessorRow(out, peer, results, false);
}

void PrintStartsTable(std::ostream& out, const RateResults& results) {
    out << "| tool | starts | tone already in the microphone | with sound | windows under 60 dB, each start"
           " | starts with one | worst window dB | first sound ms, median |\n"
        << "|---|---:|---:|---:|---|---:|---:|---:|\n";
    for (const StartsFigures& tool : results.starts) {
        size_t toneBefore = 0, heard = 0, spoilt = 0;
        std::string counts;
        std::optional<double> worst;
        std::vector<double> firstSounds;
        for (const StartFigures& start : tool.starts) {
            if (start.toneBefore) ++toneBefore;
            // A start without sound adds "-", so the list keeps one entry for each start, in
            // order: "0 2 - 0" is four starts, the third of them silent.
            counts += (counts.empty() ? "" : " ") + (start.firstSound ? std::to_string(start.below) : std::string("-"));
            // Silent starts go no further, so the columns for spoilt starts, worst window and
            // first sound describe only the starts that were heard.
            if (!start.firstSound) continue;
            ++heard;
            firstSounds.push_back(*start.firstSound);
            if (start.below) ++spoilt;
            if (start.worstSinadDb && (!worst || *start.worstSinadDb < *worst)) worst = start.worstSinadDb;
        }
        std::optional<Spread> first = SpreadOf(firstSounds);
        out << "| " << TableText(tool.name) << " | " << tool.starts.size() << " | " << toneBefore << " | " << heard << " | " << counts << " | "
            << spoilt << " | " << (worst ? Fixed(*worst, 1) : "-") << " | "
            << (first ? Fixed(first->median * kMs, 0) : "-") << " |\n";
    }
}

void PrintRunsTable(std::ostream& out, const RateResults& results) {
    out << "| tone | runs that carried it | least median dB | median of the medians dB | least window dB |\n"
        << "|---|---:|---:|---:|---:|\n";
    for (const ToneOverRuns& tone : OverRuns(results))
        out << "| " << Hz(tone.hz) << " | " << tone.carried << " of " << results.runs.size() << " | "
            << Db(tone.leastMedian) << " | " << Db(tone.medianOfMedians) << " | " << Db(tone.leastWindow) << " |\n";
}

void PrintTargets(std::ostream& out, const RateResults& results) {
    const SteadyFigures& ours = results.ours;
    out << "Targets for " << ours.name << " at " << results.rate << " Hz:\n";
    std::optional<double> leastSinad, largestLevel, largestPitch;
    // With no tones the loop has nothing that could clear this, so an empty result is made to fail
    // here.
    bool everyTone = !ours.tones.empty();
    for (const ToneFigures& tone : ours.tones) {
        if (!tone.sinadDb) {
            everyTone = false;
            continue;
        }
        leastSinad = std::min(leastSinad.value_or(tone.sinadDb->min), tone.sinadDb->min);
        // The larger distance from 0 at either end: a spread from -0.12 to 0.05 dB gives 0.12,
        // which is over the 0.1 limit. levelDb has to be set whenever sinadDb is, as only the
        // latter is tested.
        double level = std::max(std::fabs(tone.levelDb->min), std::fabs(tone.levelDb->max));
        largestLevel = std::max(largestLevel.value_or(level), level);
        // Pitch has its own test because a short run may have none. A tone without it is passed
        // over, and when no tone has it the target is not met.
        if (tone.pitchPpm) {
            double pitch = std::max(std::fabs(tone.pitchPpm->min), std::fabs(tone.pitchPpm->max));
            largestPitch = std::max(largestPitch.value_or(pitch), pitch);
        }
    }
    PrintTarget(out, "SINAD at least 85 dB at every tone", leastSinad ? "least " + Fixed(*leastSinad, 1) + " dB" : "no sound",
                everyTone && leastSinad && *leastSinad >= kLeastSinadDb);
    PrintTarget(out, "level within 0.1 dB", largestLevel ? "at most " + Fixed(*largestLevel, 2) + " dB off" : "no sound",
                everyTone && largestLevel && *largestLevel <= kLargestLevelDb);
    PrintTarget(out, "pitch within 20 ppm from 2 s after the start",
                largestPitch ? "at most " + Fixed(*largestPitch, 1) + " ppm off" : "not measured (short run)",
                everyTone && largestPitch && *largestPitch <= kLargestPitchPpm);
    if (results.runs.size() > 1) PrintRunsTargets(out, results);
    if (!results.starts.empty()) {
        // Relies on the program's entry being first in starts; the others appear in the starts
        // table but are not judged.
        const StartsFigures& starts = results.starts.front();
        size_t spoilt = 0, silent = 0, early = 0;
        for (const StartFigures& start : starts.starts) {
            if (!start.toneBefore) ++early;
            if (!start.firstSound) ++silent;
            if (start.below) ++spoilt;
        }
        PrintTarget(out, "from 50 ms after the first sound no window under 60 dB",
                    std::to_string(spoilt) + " of " + std::to_string(starts.starts.size()) + " starts with one, " +
                        std::to_string(silent) + " without sound, " + std::to_string(early) + " before the tone",
                    spoilt == 0 && silent == 0 && early == 0 && !starts.starts.empty());
    }
    if (results.pacatPair && ours.processorShare) {
        // Both sides include the server's share, so work that a tool leaves to the server still
        // counts. With the pair at 22 ms/s the limit is 33, and 30 is met. pacatPair is an index
        // and has to lie within peers.
        double pacat = WithServerShare(results.peers[*results.pacatPair], results);
        double mine = WithServerShare(ours, results);
        PrintTarget(out, "processor time (with the server's share) at most 1.5 times pacat's pair",
                    Fixed(mine * kMs, 1) + " against " + Fixed(pacat * kMs, 1) + " ms/s",
                    mine <= kProcessorOverPacat * pacat);
    }
}

// Returns at the first tone found missing and leaves why untouched on success. ours is not looked
// at: a tone the program loses fails its targets, not the method.
bool MethodHeld(const RateResults& results, std::string* why) {
    std::vector<const SteadyFigures*> needed{&results.floor};
    for (const SteadyFigures& peer : results.peers) needed.push_back(&peer);
    for (const SteadyFigures* figures : needed)
        for (const ToneFigures& tone : figures->tones)
            if (tone.windows.empty()) {
                *why = figures->name + " at " + std::to_string(results.rate) + " Hz carried no " + Hz(tone.hz) + " tone";
                return false;
            }
    return true;
}
