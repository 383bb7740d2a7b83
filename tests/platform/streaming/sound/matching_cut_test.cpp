/*
 * Checks that CutWhereSoundMatches shortens a block of sound only where the two sides of the join
 * agree, and otherwise passes it whole. The tests feed it generated sines, seeded noise or
 * silence, and read back both the count of frames it returns and the samples it appends to the
 * output vector. MiddleBlockCut sets the cut block between two untouched ones, so that a break at
 * the block's edges shows as well as one at the join.
 */
#include "streaming/sound/matching_cut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "tone_samples.h"

namespace {

constexpr double RATE = 44100;
constexpr size_t BLOCK = 220;
constexpr size_t FADE = 44;

// Takes the frequency in Hz, where the shared helper wants cycles per frame: 1000 Hz becomes 1000
// / 44100, a period of 44.1 frames.
std::vector<int16_t> Tone(size_t frames, double frequency) { return tone_samples::Tone(frames, frequency / RATE, 8000); }

std::vector<int16_t> Noise(size_t frames, double amplitude) {
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> spread(-amplitude, amplitude);
    std::vector<int16_t> samples;
    for (size_t frame = 0; frame < frames; ++frame) samples.push_back(static_cast<int16_t>(std::lround(spread(random))));
    return samples;
}

double MostStray(const std::vector<int16_t>& samples, double frequency) {
    return tone_samples::MostStray(samples, frequency / RATE, 0);
}

// The middle block of three cut, the others passed whole, as the stream carries them.
std::vector<int16_t> MiddleBlockCut(const std::vector<int16_t>& sound, size_t most, size_t* cut) {
    // The first block must be in the vector before the call, because the cut block is appended to
    // it. The sound needs at least two blocks, or the iterators run past its end.
    std::vector<int16_t> out(sound.begin(), sound.begin() + BLOCK);
    *cut = CutWhereSoundMatches(sound.data() + BLOCK, BLOCK, 1, FADE, most, &out);
    out.insert(out.end(), sound.begin() + 2 * BLOCK, sound.end());
    return out;
}

// A tone loses whole periods and stays a tone across the join and the block's edges; a cut
// anywhere else would stray by thousands.
TEST(MatchingCutTest, AToneLosesWholePeriodsWithoutABreak) {
    for (double frequency : {1000.0, 1511.3, 3000.0, 440.0}) {
        std::vector<int16_t> sound = Tone(3 * BLOCK, frequency);
        size_t cut = 0;
        std::vector<int16_t> out = MiddleBlockCut(sound, BLOCK, &cut);
        double periods = cut * frequency / RATE;
        SCOPED_TRACE(frequency);
        ASSERT_GT(cut, 0u);
        EXPECT_EQ(out.size(), sound.size() - cut);
        // A cut is a whole number of frames, so it can only come near whole periods: at 1000 Hz,
        // 88 frames are 1.995 periods.
        EXPECT_NEAR(periods, std::round(periods), 0.02) << cut << " frames";
        EXPECT_LT(MostStray(out, frequency), 40);
    }
}

TEST(MatchingCutTest, AToneCutIsTheLongestThatMatchesWithinTheMost) {
    std::vector<int16_t> sound = Tone(3 * BLOCK, 1000);
    size_t cut = 0;
    MiddleBlockCut(sound, 100, &cut);
    EXPECT_EQ(cut, 88u);  // two periods of 44.1 frames; three would be more than the most
}

TEST(MatchingCutTest, QuietSoundIsCutByAsMuchAsTheBlockAllows) {
    struct Case {
        const char* what;
        std::vector<int16_t> sound;
        size_t most;
        // The frames expected to go. One fade's length must stay, so a block of 220 loses at most
        // 220 - 44 = 176, even when the most is 1000.
        size_t cut;
    } cases[] = {
        {"silence, the most less than the block", std::vector<int16_t>(3 * BLOCK, 0), 100, 100},
        {"silence, the most more than the block", std::vector<int16_t>(3 * BLOCK, 0), 1000, BLOCK - FADE},
        {"noise 70 dB down", Noise(3 * BLOCK, 10), 1000, BLOCK - FADE},
    };
    for (const Case& c : cases) {
        size_t cut = 0;
        std::vector<int16_t> out = MiddleBlockCut(c.sound, c.most, &cut);
        EXPECT_EQ(cut, c.cut) << c.what;
        EXPECT_EQ(out.size(), c.sound.size() - c.cut) << c.what;
    }
}

TEST(MatchingCutTest, SoundWithoutAMatchingJoinPassesWhole) {
    struct Case {
        const char* what;
        std::vector<int16_t> sound;
        size_t frames;
        size_t most;
    } cases[] = {
        {"loud noise", Noise(BLOCK, 8000), BLOCK, BLOCK},
        {"a tone whose period is longer than the block", Tone(BLOCK, 100), BLOCK, BLOCK},
        {"the most shorter than the fade", std::vector<int16_t>(BLOCK, 0), BLOCK, FADE - 1},
        {"a block too short for a fade on both sides", std::vector<int16_t>(2 * FADE - 1, 0), 2 * FADE - 1, BLOCK},
    };
    for (const Case& c : cases) {
        std::vector<int16_t> out;
        EXPECT_EQ(CutWhereSoundMatches(c.sound.data(), c.frames, 1, FADE, c.most, &out), 0u) << c.what;
        // A cut of 0 must still append the block, sample for sample.
        EXPECT_EQ(out, c.sound) << c.what;
    }
}

// Frames go whole: with the channels opposite, every frame that comes out is still opposite.
TEST(MatchingCutTest, ChannelsStayTogether) {
    std::vector<int16_t> sound;
    for (int16_t sample : Tone(BLOCK, 1000)) sound.insert(sound.end(), {sample, static_cast<int16_t>(-sample)});
    std::vector<int16_t> out;
    size_t cut = CutWhereSoundMatches(sound.data(), BLOCK, 2, FADE, BLOCK, &out);
    ASSERT_GT(cut, 0u);
    // The cut counts frames, but the vector counts samples, two to a frame.
    ASSERT_EQ(out.size(), 2 * (BLOCK - cut));
    for (size_t frame = 0; frame < BLOCK - cut; ++frame) EXPECT_EQ(out[2 * frame], -out[2 * frame + 1]) << frame;
}

TEST(MatchingCutTest, FloatSoundIsCutLikeIntegerSound) {
    std::vector<int16_t> whole = Tone(BLOCK, 1000);
    std::vector<float> sound;
    // Dividing by a power of two is exact in float, so both calls get the same wave.
    for (int16_t sample : whole) sound.push_back(sample / 32768.0f);
    std::vector<float> floatOut;
    std::vector<int16_t> integerOut;
    EXPECT_EQ(CutWhereSoundMatches(sound.data(), BLOCK, 1, FADE, BLOCK, &floatOut),
              CutWhereSoundMatches(whole.data(), BLOCK, 1, FADE, BLOCK, &integerOut));
    ASSERT_EQ(floatOut.size(), integerOut.size());
    // The integer output is rounded to whole steps, so it may differ from the scaled float by up
    // to one.
    for (size_t index = 0; index < floatOut.size(); ++index) EXPECT_NEAR(floatOut[index] * 32768, integerOut[index], 1);
}

}  // namespace
