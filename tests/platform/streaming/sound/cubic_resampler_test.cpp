#include "streaming/sound/cubic_resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tone_samples.h"

namespace {

using tone_samples::MostStray;
using tone_samples::PI;
using tone_samples::Tone;

constexpr size_t BLOCK = 220;

// Resamples mono sound block by block, each block at the step the list gives in turn.
template <typename Sample>
std::vector<Sample> InBlocks(const std::vector<Sample>& in, const std::vector<double>& steps, size_t block = BLOCK) {
    CubicResampler<Sample> resampler(1);
    std::vector<Sample> out;
    for (size_t start = 0, turn = 0; start < in.size(); start += block, ++turn) {
        size_t frames = std::min(block, in.size() - start);
        resampler.Resample(in.data() + start, frames, steps[turn % steps.size()], &out);
    }
    return out;
}


TEST(CubicResamplerTest, AtStepOneSoundPassesUnchangedTwoFramesLater) {
    std::vector<int16_t> in = Tone(1000, 0.0343, 8000);
    for (size_t block : {1u, 7u, 220u, 1000u}) {
        std::vector<int16_t> out = InBlocks(in, {1.0}, block);
        ASSERT_EQ(out.size(), in.size()) << "blocks of " << block;
        EXPECT_EQ(out[0], 0);
        EXPECT_EQ(out[1], 0);
        EXPECT_TRUE(std::equal(in.begin(), in.end() - 2, out.begin() + 2)) << "blocks of " << block;
    }
}

// A ratio that changes from block to block leaves the tone whole: no sample out of its
// sine, across every block's edge.
TEST(CubicResamplerTest, StepsChangingFromBlockToBlockKeepTheToneWhole) {
    const double cycles = 1511.3 / 44100;
    std::vector<int16_t> in = Tone(44100, cycles, 8192);
    struct Case {
        std::vector<double> steps;
    } cases[] = {{{1.0}}, {{1.01}}, {{0.99}}, {{1.002, 0.998}}, {{1.0, 1.01, 0.99, 1.0005}}};
    for (const Case& c : cases) {
        std::vector<int16_t> out = InBlocks(in, c.steps);
        // The tone comes out at its frequency times the step: against the nominal one, a
        // 1 % change strays by under 10; a dropped or repeated sample by about 1700.
        EXPECT_LT(MostStray(out, cycles, 8), 60) << "first step " << c.steps[0];
    }
}

TEST(CubicResamplerTest, FramesOutFollowTheStep) {
    std::vector<int16_t> in(44100, 0);
    for (double step : {1.0, 1.01, 0.99, 1.0001}) {
        std::vector<int16_t> out = InBlocks(in, {step});
        EXPECT_NEAR(static_cast<double>(out.size()), in.size() / step, 3) << "step " << step;
    }
}

// Between two full-scale samples the curve overshoots; the sample stays at full scale
// instead of wrapping to the other sign.
TEST(CubicResamplerTest, OvershootBeyondFullScaleIsHeldAtFullScale) {
    std::vector<int16_t> in = {0, 0, 32767, 32767, 0, 0, -32768, -32768, 0, 0, 0, 0};
    std::vector<int16_t> out = InBlocks(in, {0.25}, in.size());
    ASSERT_FALSE(out.empty());
    bool reachedTop = false, reachedBottom = false;
    for (size_t index = 0; index + 1 < out.size(); ++index) {
        EXPECT_FALSE(out[index] > 30000 && out[index + 1] < -30000) << "wrapped at " << index;
        reachedTop = reachedTop || out[index] == 32767;
        reachedBottom = reachedBottom || out[index] == -32768;
    }
    EXPECT_TRUE(reachedTop);
    EXPECT_TRUE(reachedBottom);
}

TEST(CubicResamplerTest, ChannelsAreResampledApart) {
    const double cycles = 0.02;
    std::vector<float> in;
    for (size_t index = 0; index < 4410; ++index) {
        in.push_back(static_cast<float>(0.5 * std::sin(2 * PI * cycles * index)));
        in.push_back(0.25f);
    }
    CubicResampler<float> resampler(2);
    std::vector<float> out;
    for (size_t start = 0; start < in.size(); start += 2 * BLOCK) {
        resampler.Resample(in.data() + start, std::min(BLOCK, (in.size() - start) / 2), 1.003, &out);
    }
    std::vector<float> left, right;
    for (size_t index = 0; index + 1 < out.size(); index += 2) {
        left.push_back(out[index]);
        right.push_back(out[index + 1]);
    }
    EXPECT_LT(MostStray(left, cycles, 8), 0.002);
    for (size_t index = 8; index < right.size(); ++index) ASSERT_NEAR(right[index], 0.25f, 1e-6) << index;
}

}  // namespace
