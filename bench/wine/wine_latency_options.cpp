/*
 * Turns the command line into a WineLatencyOptions, or into nullopt with the reason left in
 * *error, which main prints above the usage text. One pass reads the words from left to right:
 * --speakers-busy stands alone, and any other option takes the word after it. An option that is
 * not given keeps the struct's default, and a repeated one overwrites its earlier value. The first
 * bad word ends the parse; the two required paths are checked once all words are read.
 */
#include "wine_latency_options.h"

#include <cstdlib>

const char kWineLatencyUsage[] =
    "usage: wine-latency-bench --under-wine PATH --exe PATH [--linux PATH] [--starts N] [--seconds S]\n"
    "                          [--lead-in S] [--settle S] [--speakers-busy] [--keep DIR] [--wine-debug CHANNELS]\n"
    "  --under-wine PATH   bench/wine/under-wine10\n"
    "  --exe PATH          the built audio-passthrough.exe\n"
    "  --linux PATH        the built audio-passthrough, measured once beside pacat's pair\n"
    "  --starts N          starts of the Windows build (default 20)\n"
    "  --seconds S         how long clicks play a start (default 10)\n"
    "  --lead-in S         tone alone before the clicks, while Wine starts (default 6, plus the settling)\n"
    "  --settle S          the Windows build starts S seconds after the devices began to carry sound\n"
    "                      (default 0: it starts with them)\n"
    "  --speakers-busy     another client plays silence into the speakers throughout\n"
    "  --keep DIR          keep the recordings and logs in DIR\n"
    "  --wine-debug CH     WINEDEBUG for each start, its trace in the start's log\n";

namespace {

// The whole value must be a number: strtod leaves end at the first character it cannot use, so
// "10" passes and "10s" fails at the "s". *number is written even when the answer is false.
bool PositiveNumber(const std::string& value, double* number) {
    char* end = nullptr;
    *number = std::strtod(value.c_str(), &end);
    return !*end && *number > 0;
}

}  // namespace

std::optional<WineLatencyOptions> ParseWineLatencyOptions(int argc, char** argv, std::string* error) {
    WineLatencyOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (word == "--speakers-busy") {
            options.speakersBusy = true;
            continue;
        }
        // Checked before the word is recognised, so an unknown last word is reported as missing
        // its value.
        if (i + 1 >= argc) {
            *error = "missing value after " + word;
            return std::nullopt;
        }
        // The value is taken as it stands, even with leading dashes: "--keep --linux" names a
        // directory "--linux".
        std::string value = argv[++i];
        double number = 0;
        if (word == "--under-wine") {
            options.underWine = value;
        } else if (word == "--exe") {
            options.windowsProgram = value;
        } else if (word == "--linux") {
            options.linuxProgram = value;
        } else if (word == "--keep") {
            options.keepDirectory = value;
        } else if (word == "--wine-debug") {
            options.wineDebug = value;
        } else if (word == "--settle") {
            // PositiveNumber would refuse 0, which is valid here: no settling.
            char* end = nullptr;
            options.settleSeconds = std::strtod(value.c_str(), &end);
            if (*end || options.settleSeconds < 0) {
                *error = "--settle needs a number of seconds";
                return std::nullopt;
            }
        } else if (word == "--starts" || word == "--seconds" || word == "--lead-in") {
            if (!PositiveNumber(value, &number)) {
                *error = word + " needs a positive number";
                return std::nullopt;
            }
            if (word == "--starts") options.starts = static_cast<int>(number);
            if (word == "--seconds") options.clicksSeconds = number;
            if (word == "--lead-in") options.leadInSeconds = number;
        } else {
            *error = "unknown option " + word;
            return std::nullopt;
        }
    }
    if (options.underWine.empty() || options.windowsProgram.empty()) {
        *error = "--under-wine and --exe are needed";
        return std::nullopt;
    }
    return options;
}
