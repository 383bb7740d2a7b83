/*
 * Checks how a sound device's sample format is found in the tab-separated listing that pactl
 * prints. FormatInListing picks the line whose name matches and splits its fourth column into
 * encoding, channels and rate, or gives nothing; FormatText joins the parts again.
 */
#include <gtest/gtest.h>

#include "device_format.h"

namespace {

// What pactl printed for the sources of the benchmarks' private servers.
const char kPulseAudioSources[] =
    "0\tfeed.monitor\tmodule-null-sink.c\ts16le 2ch 44100Hz\tRUNNING\n"
    "1\tfrontmic\tmodule-remap-source.c\ts16le 1ch 48000Hz\tIDLE\n"
    "2\tspeakers.monitor\tmodule-null-sink.c\ts16le 2ch 44100Hz\tIDLE\n";
const char kPipeWireSinks[] =
    "45\tfeed\tPipeWire\tfloat32le 2ch 48000Hz\tSUSPENDED\n"
    "64\tspeakers\tPipeWire\tfloat32le 2ch 48000Hz\tSUSPENDED\n";

TEST(DeviceFormat, IsReadFromTheDevicesOwnLine) {
    std::optional<DeviceFormat> microphone = FormatInListing(kPulseAudioSources, "frontmic");
    ASSERT_TRUE(microphone);
    EXPECT_EQ(microphone->encoding, "s16le");
    EXPECT_EQ(microphone->channels, 1);
    EXPECT_EQ(microphone->rate, 48000);

    std::optional<DeviceFormat> speakers = FormatInListing(kPipeWireSinks, "speakers");
    ASSERT_TRUE(speakers);
    EXPECT_EQ(FormatText(*speakers), "float32le 2ch 48000Hz");
}

// Each name here is in the listing, but not as a whole name: "speakers" only begins
// "speakers.monitor", "front" only begins "frontmic", and "45" is the index column.
TEST(DeviceFormat, MatchesTheWholeNameOnly) {
    EXPECT_FALSE(FormatInListing(kPulseAudioSources, "speakers"));
    EXPECT_FALSE(FormatInListing(kPulseAudioSources, "front"));
    EXPECT_FALSE(FormatInListing(kPipeWireSinks, "45"));
    EXPECT_FALSE(FormatInListing("", "speakers"));
}

// The format is the last column here, so the carriage return directly follows "96000Hz" and must
// not spoil the rate.
TEST(DeviceFormat, ReadsLinesEndedByCarriageReturns) {
    std::optional<DeviceFormat> format = FormatInListing("3\tspeakers\tPipeWire\ts32le 6ch 96000Hz\r\n", "speakers");
    ASSERT_TRUE(format);
    EXPECT_EQ(FormatText(*format), "s32le 6ch 96000Hz");
}

TEST(DeviceFormat, IsNothingWhenTheFormatCannotBeRead) {
    for (const char* listed : {"", "s16le", "s16le 2ch", "s16le 2 44100Hz", "s16le 2ch 44100", "s16le 0ch 44100Hz",
                               "s16le 2ch -44100Hz", "s16le 2ch 44.1kHz", "s16le  2ch 44100Hz", "s16le 2ch 44100Hz x",
                               " 2ch 44100Hz", "s16le ch 44100Hz", "s16le 2ch 99999999999Hz"}) {
        SCOPED_TRACE(listed);
        // The rest of the line is well formed and the name matches, so only the format can be the
        // reason for an empty result. The last one listed has a rate too large for 32 bits.
        EXPECT_FALSE(FormatInListing(std::string("1\tspeakers\tPipeWire\t") + listed + "\tIDLE\n", "speakers"));
    }
    EXPECT_FALSE(FormatInListing("1\tspeakers\tPipeWire\n", "speakers"));
}

}  // namespace
