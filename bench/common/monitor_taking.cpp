/*
 * Maps each way of recording the monitor to its command-line word, its name in full and the
 * recording object that carries it out. kTakings is the one table behind the parsing and the two
 * lookups. MakeServerRecording then picks between one recorder for both sources and a separate
 * command for the second.
 */
#include "monitor_taking.h"

#include <sstream>

#include "separate_recording.h"
#include "shared_clock_recording.h"

namespace {

struct Taking {
    MonitorTaking taking;
    const char* word;
    const char* name;
};

// The first row is also what Find falls back on. A word changed or added here has to be changed in
// kTakingWords too, which is written out by hand.
const Taking kTakings[] = {
    {MonitorTaking::TwoSource, "own", "the benchmark's two-source recorder"},
    {MonitorTaking::Parecord20, "parecord-20", "parecord --latency-msec=20"},
    {MonitorTaking::Parecord, "parecord", "parecord with its defaults"},
    {MonitorTaking::Pulsesrc, "pulsesrc", "GStreamer's pulsesrc with its defaults"},
};

const Taking& Find(MonitorTaking taking) {
    for (const Taking& known : kTakings)
        if (known.taking == taking) return known;
    return kTakings[0];
}

// The monitor's recorder, writing raw mono 16-bit samples to its standard output.
std::vector<std::string> MonitorRecorder(MonitorTaking taking, const std::string& source, int rate) {
    std::string format = "--rate=" + std::to_string(rate);
    switch (taking) {
        case MonitorTaking::Parecord20:
            return {"parecord", "--raw", "--latency-msec=20", "--device=" + source, format, "--channels=1",
                    "--format=s16le"};
        case MonitorTaking::Parecord:
            return {"parecord", "--raw", "--device=" + source, format, "--channels=1", "--format=s16le"};
        // TwoSource is listed so that the switch names every value; MakeServerRecording handles it
        // before it would call this.
        case MonitorTaking::Pulsesrc:
        case MonitorTaking::TwoSource:
            break;
    }
    // Standard output carries the samples, so -q keeps gst-launch's own messages out of it;
    // sync=false writes each buffer as it comes, without waiting on the clock.
    return {"gst-launch-1.0", "-q", "pulsesrc", "device=" + source, "!",
            "audio/x-raw,format=S16LE,channels=1,rate=" + std::to_string(rate), "!", "fdsink", "fd=1", "sync=false"};
}

}  // namespace

const char kTakingWords[] = "own, parecord-20, parecord, pulsesrc";

std::string TakingWord(MonitorTaking taking) { return Find(taking).word; }

std::string TakingName(MonitorTaking taking) { return Find(taking).name; }

std::optional<std::vector<MonitorTaking>> ParseTakings(const std::string& words) {
    std::vector<MonitorTaking> takings;
    std::istringstream list(words);
    std::string word;
    // Order and repeats are kept: "parecord,own" gives those two in that order. Spaces are not
    // trimmed, so "own, parecord" is refused for its second word.
    while (std::getline(list, word, ',')) {
        bool known = false;
        for (const Taking& taking : kTakings) {
            if (word != taking.word) continue;
            takings.push_back(taking.taking);
            known = true;
        }
        if (!known) return std::nullopt;
    }
    // An empty text has no words to refuse, so it is caught here.
    if (takings.empty()) return std::nullopt;
    return takings;
}

std::unique_ptr<TwoChannelRecording> MakeServerRecording(MonitorTaking taking, const std::string& firstSource,
                                                         const std::string& secondSource, int rate,
                                                         const std::string& path) {
    // Only this way takes both sources in one recorder; the others pass the second source's
    // command to SeparateRecording.
    if (taking == MonitorTaking::TwoSource)
        return std::make_unique<SharedClockRecording>(firstSource, secondSource, rate, path);
    return std::make_unique<SeparateRecording>(firstSource, MonitorRecorder(taking, secondSource, rate), rate, path);
}
