/*
 * Turns the argument list into a FidelityOptions, one word at a time from left to right. Two flags
 * stand alone; each other option takes the next word as its value, which its own branch converts
 * or checks where needed. The first thing not understood ends the parse with a message in error
 * and no options, so a caller never gets a half-filled set. An option given twice keeps its last
 * value, and only the program's path has to be given.
 */
#include "fidelity_options.h"

#include <cstdlib>
#include <sstream>

#include "server_option.h"

// The defaults named here are plain text; the ones that take effect are the initial values in
// FidelityOptions, so the two have to be changed together.
const char kFidelityUsage[] =
    "usage: fidelity-bench --program PATH [--seconds S] [--rates R,...] [--starts N] [--runs N] [--settle S]\n"
    "                      [--speakers-busy] [--keep DIR] [--no-peers] [--server pulseaudio|pipewire]\n"
    "                      [--taking WAY]\n"
    "  --program PATH  the built audio-passthrough to measure\n"
    "  --seconds S     how long each tone plays (default 5; the pitch is read from 2 s after the start)\n"
    "  --rates R,...   the devices' rates, one server each (default 48000,44100)\n"
    "  --starts N      starts with a tone already in the microphone (default 20)\n"
    "  --runs N        the program's runs of the tones, each a new start (default 1); each tone's least\n"
    "                  median and least window over them are given\n"
    "  --settle S      the tones begin S s after each tool starts (default 0: with it), so that what is\n"
    "                  measured is the sound once the start is over\n"
    "  --speakers-busy another client plays silence into the speakers throughout, as on a desktop\n"
    "  --keep DIR      keep the recordings and logs in DIR\n"
    "  --no-peers      measure the program alone (quick runs while tuning)\n"
    "  --server NAME   pulseaudio (default) or pipewire, whose graph runs at 48000 Hz and resamples\n"
    "                  devices of other rates\n"
    "  --taking WAY    how the speakers' monitor is recorded on PulseAudio: own (default), parecord-20,\n"
    "                  parecord, pulsesrc\n";

namespace {

// Splits at the commas and keeps order and duplicates: "48000,44100" gives {48000, 44100}. The
// defaults are cleared first, so the list replaces them instead of adding to them. On failure
// rates may hold the items read so far, and the caller then returns no options.
bool ParseRates(const std::string& value, std::vector<int>* rates) {
    rates->clear();
    std::istringstream list(value);
    for (std::string item; std::getline(list, item, ',');) {
        char* end = nullptr;
        long rate = std::strtol(item.c_str(), &end, 10);
        // *end is the first character strtol did not read, so "48000x" fails. An empty item, as in
        // "48000,,44100", reads as 0 and fails the lower bound.
        if (*end || rate < 8000 || rate > 192000) return false;
        rates->push_back(static_cast<int>(rate));
    }
    return !rates->empty();
}

}  // namespace

std::optional<FidelityOptions> ParseFidelityOptions(int argc, char** argv, std::string* error) {
    FidelityOptions options;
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
        // Every option past this point needs a value, so this is tested before the word itself is
        // looked at: an unknown word in last place is reported as missing its value.
        if (i + 1 >= argc) {
            *error = "missing value after " + word;
            return std::nullopt;
        }
        std::string value = argv[++i];
        char* end = nullptr;
        if (word == "--program") {
            options.program = value;
        } else if (word == "--seconds") {
            options.toneSeconds = std::strtod(value.c_str(), &end);
            if (*end || options.toneSeconds < 0.5) {
                *error = "--seconds needs a number of at least 0.5";
                return std::nullopt;
            }
        } else if (word == "--settle") {
            options.settleSeconds = std::strtod(value.c_str(), &end);
            if (*end || options.settleSeconds < 0) {
                *error = "--settle needs a number of seconds";
                return std::nullopt;
            }
        } else if (word == "--taking") {
            std::optional<std::vector<MonitorTaking>> takings = ParseTakings(value);
            // ParseTakings can give several entries, but a run records in one way only, so a list
            // of two is refused like an unknown word.
            if (!takings || takings->size() != 1) {
                *error = std::string("--taking needs one of ") + kTakingWords;
                return std::nullopt;
            }
            options.taking = takings->front();
        } else if (word == "--rates") {
            if (!ParseRates(value, &options.rates)) {
                *error = "--rates needs rates in hertz, separated by commas";
                return std::nullopt;
            }
        } else if (word == "--starts") {
            options.starts = static_cast<int>(std::strtol(value.c_str(), &end, 10));
            if (*end || options.starts < 0) {
                *error = "--starts needs a whole number";
                return std::nullopt;
            }
        } else if (word == "--runs") {
            options.runs = static_cast<int>(std::strtol(value.c_str(), &end, 10));
            if (*end || options.runs < 1) {
                *error = "--runs needs a whole number of at least 1";
                return std::nullopt;
            }
        } else if (word == "--server") {
            if (!ReadServerOption(value, &options.pipeWire, error)) return std::nullopt;
        } else if (word == "--keep") {
            options.keepDirectory = value;
        } else {
            *error = "unknown option " + word;
            return std::nullopt;
        }
    }
    // Tested after the loop because the options may come in any order; an empty value for
    // --program ends here too.
    if (options.program.empty()) {
        *error = "--program is needed";
        return std::nullopt;
    }
    return options;
}
