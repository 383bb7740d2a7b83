/*
 * Feeds command lines to the soak option parser and compares the options or the exact error text
 * it returns. Both tests run through a table, and the joined words are attached to each failure so
 * that the case can be told from the message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "soak_options.h"

namespace {

std::string Joined(const std::vector<const char*>& words) {
    std::string line = "soak";
    for (const char* word : words) line += std::string(" ") + word;
    return line;
}

// Puts the program's name first, as in main's argv. `words` is a copy, so the table's own line
// stays as it was.
std::optional<SoakOptions> Parse(std::vector<const char*> words, std::string* error) {
    words.insert(words.begin(), "soak");
    return ParseSoakOptions(static_cast<int>(words.size()), words.data(), error);
}

// Lines that leave out the last members get these values, which are then expected of the parser
// too.
struct Understood {
    std::vector<const char*> words;
    int seconds;
    bool pipeWire;
    int busyFrom = 0;
    int busyUntil = 0;
    bool leftIdle = false;
};

TEST(SoakOptionsTest, SecondsAndServerInEitherOrderWithTheirDefaults) {
    // A repeated --server takes the last value. "0-25" with 25 seconds shows that a range may end
    // exactly with the sound, and that it may come before the seconds it is measured against.
    // --idle fills the same range as --busy and sets leftIdle as well.
    const Understood cases[] = {
        {{}, 600, false},
        {{"25"}, 25, false},
        {{"1800"}, 1800, false},
        {{"600", "--server", "pipewire"}, 600, true},
        {{"--server", "pipewire", "60"}, 60, true},
        {{"--server", "pulseaudio"}, 600, false},
        {{"--server", "pipewire", "--server", "pulseaudio"}, 600, false},
        {{"600", "--busy", "120-420"}, 600, false, 120, 420},
        {{"--busy", "0-25", "25"}, 25, false, 0, 25},
        {{"600", "--idle", "120-420"}, 600, false, 120, 420, true},
    };
    for (const Understood& line : cases) {
        std::string error;
        std::optional<SoakOptions> options = Parse(line.words, &error);
        SCOPED_TRACE(Joined(line.words));
        // Ends the test here with the parser's reason, before the empty optional is dereferenced.
        ASSERT_TRUE(options) << error;
        EXPECT_EQ(options->seconds, line.seconds);
        EXPECT_EQ(options->pipeWire, line.pipeWire);
        EXPECT_EQ(options->busyFrom, line.busyFrom);
        EXPECT_EQ(options->busyUntil, line.busyUntil);
        EXPECT_EQ(options->leftIdle, line.leftIdle);
    }
}

struct Refused {
    std::vector<const char*> words;
    std::string error;
};

TEST(SoakOptionsTest, RefusesWhatItCannotRunWithTheReason) {
    // 24 and 86401 lie just outside the bounds, and the twenty nines are too large for a 64-bit
    // integer, yet all get the range message. "60s" is no number, so it is refused as an unknown
    // option, as is a second count of seconds. After a valid --busy, --idle is refused under its
    // own name, since one range is allowed in all.
    const Refused cases[] = {
        {{"24"}, "seconds need a whole number from 25 to a day's 86400"},
        {{"0"}, "seconds need a whole number from 25 to a day's 86400"},
        {{"-600"}, "seconds need a whole number from 25 to a day's 86400"},
        {{"86401"}, "seconds need a whole number from 25 to a day's 86400"},
        {{"99999999999999999999"}, "seconds need a whole number from 25 to a day's 86400"},
        {{"60s"}, "unknown option 60s"},
        {{""}, "unknown option "},
        {{"60", "60"}, "unknown option 60"},
        {{"--seconds", "60"}, "unknown option --seconds"},
        {{"--server"}, "missing value after --server"},
        {{"60", "--server", "alsa"}, "--server needs pulseaudio or pipewire"},
        {{"--server", "PipeWire"}, "--server needs pulseaudio or pipewire"},
        {{"--busy"}, "--busy needs FROM-UNTIL, whole seconds with FROM before UNTIL, once"},
        {{"--busy", "300-120"}, "--busy needs FROM-UNTIL, whole seconds with FROM before UNTIL, once"},
        {{"--busy", "120"}, "--busy needs FROM-UNTIL, whole seconds with FROM before UNTIL, once"},
        {{"--busy", "-1-20"}, "--busy needs FROM-UNTIL, whole seconds with FROM before UNTIL, once"},
        {{"60", "--busy", "10-90"}, "--busy must end within the sound's seconds"},
        {{"60", "--idle", "10-90"}, "--idle must end within the sound's seconds"},
        {{"--busy", "10-20", "--idle", "10-20"}, "--idle needs FROM-UNTIL, whole seconds with FROM before UNTIL, once"},
    };
    for (const Refused& line : cases) {
        std::string error;
        SCOPED_TRACE(Joined(line.words));
        EXPECT_FALSE(Parse(line.words, &error));
        EXPECT_EQ(error, line.error);
    }
}

}  // namespace
