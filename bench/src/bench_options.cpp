/*
 * Turns the command line into one BenchOptions, walking the words from left to right. Two switches
 * stand alone; each other option takes the word after it as its value. The first word that can't
 * be read stops the walk with a message in error and no options, so a caller never gets a
 * half-read set. An option given twice keeps its last value.
 */
#include "bench_options.h"

#include <cstdlib>

#include "server_option.h"

const char kBenchUsage[] =
    "usage: latency-bench --program PATH [--seconds S] [--seed N] [--keep DIR] [--no-peers] [--server NAME]\n"
    "                     [--taking WAY] [--speakers-busy]\n"
    "  --program PATH  the built audio-passthrough to measure\n"
    "  --seconds S     how long clicks play for each tool (default 60; at least 20 clicks need 7)\n"
    "  --seed N        seed of the irregular click times (default 5)\n"
    "  --keep DIR      keep the recordings and logs in DIR\n"
    "  --no-peers      measure the program alone (quick runs while tuning)\n"
    "  --server NAME   pulseaudio (default) or pipewire\n"
    "  --taking WAY    how the speakers' monitor is recorded on PulseAudio: own (default), parecord-20,\n"
    "                  parecord, pulsesrc\n"
    "  --speakers-busy another client plays silence into the speakers throughout, as on a desktop\n";

// The caller must pass a valid error pointer, as it is written through without a check; it is left
// alone when the line is understood.
std::optional<BenchOptions> ParseBenchOptions(int argc, char** argv, std::string* error) {
    BenchOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (word == "--no-peers") {
            options.peers = false;
            continue;
        }
        if (word == "--speakers-busy") {
            options.speakersBusy = true;
            continue;
        }
        // The two switches are handled above this check, so either may be the last word. An
        // unknown last word also ends here.
        if (i + 1 >= argc) {
            *error = "missing value after " + word;
            return std::nullopt;
        }
        std::string value = argv[++i];
        char* end = nullptr;
        if (word == "--program") {
            options.program = value;
        } else if (word == "--seconds") {
            options.clicksSeconds = std::strtod(value.c_str(), &end);
            // A leftover character means the number was not read to its end: "7.5" passes, "7s"
            // stops at the s. An empty value reads as 0 and is refused by the second test.
            if (*end || options.clicksSeconds <= 0) {
                *error = "--seconds needs a positive number";
                return std::nullopt;
            }
        } else if (word == "--seed") {
            options.seed = static_cast<unsigned>(std::strtoul(value.c_str(), &end, 10));
            if (*end) {
                *error = "--seed needs a whole number";
                return std::nullopt;
            }
        } else if (word == "--server") {
            if (!ReadServerOption(value, &options.pipeWire, error)) return std::nullopt;
        } else if (word == "--taking") {
            // ParseTakings can give several ways, but a run records in a single one, so a longer
            // list is refused like an unknown word.
            std::optional<std::vector<MonitorTaking>> takings = ParseTakings(value);
            if (!takings || takings->size() != 1) {
                *error = std::string("--taking needs one of ") + kTakingWords;
                return std::nullopt;
            }
            options.taking = takings->front();
        } else if (word == "--keep") {
            options.keepDirectory = value;
        } else {
            *error = "unknown option " + word;
            return std::nullopt;
        }
    }
    // Checked after the walk, so --program may stand anywhere on the line.
    if (options.program.empty()) {
        *error = "--program is needed";
        return std::nullopt;
    }
    return options;
}
