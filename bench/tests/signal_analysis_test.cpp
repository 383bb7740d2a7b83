/*
 * Checks the click track, the onset finder, the tone check and the whole recording analysis on
 * generated sound, then the WAV reader on a file of its own. Most signals come from one short
 * click track that is damaged at a known sample, so each expected time or delay follows from an
 * index divided by the rate. The literal indices count on 44100 samples a second.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "click_onsets.h"
#include "click_track.h"
#include "recording_analysis.h"
#include "tone_continuity.h"

namespace {

// Five seconds in all: clicks run from 0.5 s to 4.5 s, with half a second on either side so that
// delayed clicks still fall within the recording.
ClickTrackShape ShortShape() {
    ClickTrackShape shape;
    shape.leadInSeconds = 0.5;
    shape.clicksSeconds = 4;
    shape.tailSeconds = 0.5;
    return shape;
}

// Interleaves the track (microphone) with a copy delayed by whole frames (speakers), silent
// before the copy starts.
PcmAudio TwoChannels(const std::vector<int16_t>& microphone, const std::vector<int16_t>& speakers, int rate) {
    PcmAudio audio{rate, 2, {}};
    for (size_t i = 0; i < microphone.size(); ++i) {
        audio.samples.push_back(microphone[i]);
        audio.samples.push_back(i < speakers.size() ? speakers[i] : 0);
    }
    return audio;
}

// Drops as many samples from the end as it puts in front, so the length stays the same. `frames`
// must not exceed the number of samples.
std::vector<int16_t> DelayedBy(const std::vector<int16_t>& samples, size_t frames) {
    std::vector<int16_t> out(frames, 0);
    out.insert(out.end(), samples.begin(), samples.end() - static_cast<long>(frames));
    return out;
}

TEST(ClickTrackTest, ClicksComeAtIrregularGapsWithinTheirBounds) {
    ClickTrackShape shape = ShortShape();
    ClickTrack track = MakeClickTrack(shape);
    ASSERT_GE(track.clickStarts.size(), 9u);
    EXPECT_EQ(track.clickStarts.front(), static_cast<int64_t>(shape.leadInSeconds * shape.rate));
    std::vector<int64_t> gaps;
    for (size_t i = 1; i < track.clickStarts.size(); ++i) {
        int64_t gap = track.clickStarts[i] - track.clickStarts[i - 1];
        EXPECT_GE(gap, shape.minimumGapSeconds * shape.rate);
        EXPECT_LE(gap, shape.maximumGapSeconds * shape.rate);
        gaps.push_back(gap);
    }
    std::sort(gaps.begin(), gaps.end());
    // The longest and shortest gap must differ by more than 50 ms (2205 samples), which an evenly
    // spaced track would fail.
    EXPECT_GT(gaps.back() - gaps.front(), 0.05 * shape.rate);
    EXPECT_EQ(track.samples.size(), static_cast<size_t>(TrackSeconds(shape) * shape.rate));
}

TEST(ClickOnsetsTest, FindsEachClickOnceAtItsFirstSampleAndNeverTheTone) {
    ClickTrackShape shape = ShortShape();
    ClickTrack track = MakeClickTrack(shape);
    PcmAudio audio{shape.rate, 1, track.samples};
    std::vector<double> onsets = FindClickOnsets(audio, 0, 13107, 2205);
    // Must hold before the loop below, which uses an onset's index to look up its click.
    ASSERT_EQ(onsets.size(), track.clickStarts.size());
    // The crossing lies within the frame before the click's first sample.
    for (size_t i = 0; i < onsets.size(); ++i) EXPECT_NEAR(onsets[i], static_cast<double>(track.clickStarts[i]) - 0.5, 0.5);
}

TEST(ToneContinuityTest, FindsAGapAndASpliceButNotACleanToneOrItsClicks) {
    ClickTrackShape shape = ShortShape();
    ClickTrack track = MakeClickTrack(shape);
    std::vector<double> clicks;
    // The tone check takes seconds, while the track gives sample positions.
    for (int64_t start : track.clickStarts) clicks.push_back(static_cast<double>(start) / shape.rate);
    ToneCheck check;
    check.from = 0.1;
    check.to = 4.0;
    check.clicks = clicks;

    EXPECT_TRUE(FindToneBreaks(PcmAudio{shape.rate, 1, track.samples}, 0, check).empty());

    std::vector<int16_t> gap = track.samples;
    // 220 zeros are 5 ms of silence at 1.0 s. Both edges of the gap disturb the tone, but they lie
    // within 20 ms and so count as one break.
    std::fill(gap.begin() + 44100, gap.begin() + 44100 + 220, 0);
    std::vector<double> gapBreaks = FindToneBreaks(PcmAudio{shape.rate, 1, gap}, 0, check);
    ASSERT_EQ(gapBreaks.size(), 1u);
    EXPECT_NEAR(gapBreaks[0], 1.0, 0.02);

    // 5 ms heard twice, as a sink that replays a buffer does.
    std::vector<int16_t> repeat = track.samples;
    std::copy(track.samples.begin() + 88200 - 220, track.samples.begin() + 88200, repeat.begin() + 88200);
    // Moves the rest back by 220 samples, copying from the untouched track so that the piece just
    // repeated is not read again. At 1618 Hz, 220 samples are 8.07 cycles, so the phase jumps by
    // only about 26 degrees at the start of the repeat.
    std::copy(track.samples.begin() + 88200, track.samples.end() - 220, repeat.begin() + 88200 + 220);
    std::vector<double> repeatBreaks = FindToneBreaks(PcmAudio{shape.rate, 1, repeat}, 0, check);
    ASSERT_GE(repeatBreaks.size(), 1u);
    EXPECT_NEAR(repeatBreaks[0], 2.0, 0.02);
}

TEST(ToneContinuityTest, ABreakAlreadyAtTheMicrophoneIsNotTheToolsFault) {
    // 1.0 s at the microphone plus the 5 ms delay explains the break at 1.005 s; nothing explains
    // the one at 2.5 s.
    EXPECT_EQ(UnexplainedBreaks({1.005, 2.5}, {1.0}, 0.005), std::vector<double>{2.5});
}

TEST(RecordingAnalysisTest, ReadsDelayFaultsAndFirstSoundFromATwoChannelRecording) {
    ClickTrackShape shape = ShortShape();
    ClickTrack track = MakeClickTrack(shape);
    std::vector<int16_t> speakers = DelayedBy(track.samples, 221);  // 5.01 ms
    // Nothing reaches the speakers for the first 0.3 s: the tool started at 0.1 s.
    std::fill(speakers.begin(), speakers.begin() + static_cast<long>(0.3 * shape.rate), 0);
    // One underrun: 2 ms of silence in the middle of the clicks, everything after it later.
    size_t underrun = static_cast<size_t>(2.1 * shape.rate);
    // 88 samples are 2 ms at 44100 Hz. Clicks after this point arrive 221 + 88 = 309 samples late,
    // about 7 ms, which is the worst latency expected below; the drift comes from the same step.
    speakers.insert(speakers.begin() + static_cast<long>(underrun), 88, 0);
    // The insertion made the speakers longer than the microphone; this cuts them back to equal
    // length.
    speakers.resize(track.samples.size());
    AnalysisInput input;
    input.shape = shape;
    input.firstFrameTime = 10.0;
    input.toolStart = 10.1;
    RecordingFigures figures = AnalyseRecording(TwoChannels(track.samples, speakers, shape.rate), input);
    EXPECT_EQ(figures.clicksHeard, track.clickStarts.size());
    EXPECT_EQ(figures.pairing.Lost(), 0);
    EXPECT_EQ(figures.pairing.extra, 0);
    ASSERT_TRUE(figures.latency);
    EXPECT_NEAR(figures.latency->worst, (221.0 + 88) / shape.rate, 0.0001);
    EXPECT_GT(figures.latency->drift, 0.0015);
    // The underrun alone counts: the silence before the first sound is not a break.
    EXPECT_EQ(figures.breaks, 1);
    EXPECT_EQ(figures.microphoneBreaks, 0);
    ASSERT_TRUE(figures.firstSound);
    // Sound begins 0.3 s into the recording, which is 10.3 on its clock, and the tool started at
    // 10.1.
    EXPECT_NEAR(*figures.firstSound, 0.2, 0.001);
}

TEST(WavFileTest, ReadsWhatItWroteAndAFileWhoseWriterNeverSetTheSize) {
    std::string path = testing::TempDir() + "/wav_file_test_" + std::to_string(getpid()) + ".wav";
    // Three stereo frames, with both ends of the 16-bit range among them.
    PcmAudio written{48000, 2, {1, -2, 3, -4, 32767, -32768}};
    WriteWav(path, written);
    PcmAudio read = ReadWav(path);
    EXPECT_EQ(read.rate, 48000);
    EXPECT_EQ(read.channels, 2);
    EXPECT_EQ(read.samples, written.samples);

    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    // In a plain 44-byte WAV header, bytes 40 to 43 hold the size of the sample data. With zero
    // there, the reader has to take the samples up to the end of the file.
    file.seekp(40);
    file.write("\0\0\0\0", 4);
    // Closing writes the change out before the file is read again.
    file.close();
    EXPECT_EQ(ReadWav(path).samples, written.samples);
    std::remove(path.c_str());
}

}  // namespace
