/*
 * Turns the soak benchmark's command line into its options, or into an error text and no options.
 * Words are taken in order, with the value of an option consumed along with it, and a bare number
 * is the sound's length. What depends on two options is checked after the last word, since they
 * may come in either order.
 */
#include "soak_options.h"

#include <cstdlib>

#include "server_option.h"

namespace {

// Fewer leave too few clicks for the first ten and the last ten that the drift compares.
const long MIN_SECONDS = 25;
const long MAX_SECONDS = 24 * 3600;

}  // namespace

const char kSoakUsage[] =
    "usage: soak [seconds] [--server NAME] [--busy FROM-UNTIL | --idle FROM-UNTIL]\n"
    "  seconds           how long the sound plays (default 600, at least 25)\n"
    "  --server NAME     pulseaudio (default) or pipewire\n"
    "  --busy FROM-UNTIL every processor kept busy by a parallel build of this project from FROM\n"
    "                    to UNTIL seconds into the sound\n"
    "  --idle FROM-UNTIL the delay told for the same stretches as --busy, the machine left idle\n";

namespace {

// For "60-120" the first number stops at the dash and the second must use up the rest. Since UNTIL
// exceeds a FROM of at least 0, an accepted stretch always ends above 0, which lets busyUntil > 0
// mean that one was given.
bool ReadBusy(const std::string& value, SoakOptions* options) {
    char* end = nullptr;
    long from = std::strtol(value.c_str(), &end, 10);
    if (end == value.c_str() || *end != '-') return false;
    const char* untilText = end + 1;
    long until = std::strtol(untilText, &end, 10);
    if (end == untilText || *end || from < 0 || until <= from) return false;
    options->busyFrom = static_cast<int>(from);
    options->busyUntil = static_cast<int>(until);
    return true;
}

}  // namespace

std::optional<SoakOptions> ParseSoakOptions(int argc, const char* const* argv, std::string* error) {
    SoakOptions options;
    bool secondsGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (word == "--server") {
            if (i + 1 >= argc) {
                *error = "missing value after --server";
                return std::nullopt;
            }
            if (!ReadServerOption(argv[++i], &options.pipeWire, error)) return std::nullopt;
            continue;
        }
        if (word == "--busy" || word == "--idle") {
            // The order matters: a repeat or a missing value is caught before the index moves on
            // to the value.
            if (options.busyUntil > 0 || i + 1 >= argc || !ReadBusy(argv[++i], &options)) {
                *error = word + " needs FROM-UNTIL, whole seconds with FROM before UNTIL, once";
                return std::nullopt;
            }
            options.leftIdle = word == "--idle";
            continue;
        }
        char* end = nullptr;
        long seconds = std::strtol(word.c_str(), &end, 10);
        // An empty word would otherwise parse as 0 with nothing left over. A second number is
        // refused here too.
        if (word.empty() || *end || secondsGiven) {
            *error = "unknown option " + word;
            return std::nullopt;
        }
        if (seconds < MIN_SECONDS || seconds > MAX_SECONDS) {
            *error = "seconds need a whole number from 25 to a day's 86400";
            return std::nullopt;
        }
        options.seconds = static_cast<int>(seconds);
        secondsGiven = true;
    }
    // Waits for the loop's end because the length may follow the stretch, as in "--busy 60-120
    // 300".
    if (options.busyUntil > options.seconds) {
        *error = std::string(options.leftIdle ? "--idle" : "--busy") + " must end within the sound's seconds";
        return std::nullopt;
    }
    return options;
}
