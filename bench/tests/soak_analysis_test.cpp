#include <gtest/gtest.h>

#include <cmath>

#include "soak_analysis.h"
#include "soak_signal.h"

namespace {

constexpr size_t kSecond = soak::RATE;

TEST(SoakAnalysisTest, TheSignalAsPlayedIsWholeWithAClickEachSecond) {
    soak::SoakFindings findings = soak::AnalyseRecording(soak::MakeSoakSignal(8));
    ASSERT_EQ(findings.clicks.size(), 7u);
    for (size_t k = 0; k < findings.clicks.size(); ++k) EXPECT_EQ(findings.clicks[k], (k + 1) * kSecond);
    EXPECT_TRUE(findings.gapsAt.empty());
    EXPECT_TRUE(findings.jumpsAt.empty());
    EXPECT_TRUE(findings.delaySteps.empty());
    EXPECT_EQ(soak::DelayDriftMs(findings), 0);
    EXPECT_EQ(findings.jumpThreshold, 64);
}

TEST(SoakAnalysisTest, TenMillisecondsDroppedAreAJumpThereAndADelayStepAtTheNextClick) {
    std::vector<int16_t> samples = soak::MakeSoakSignal(8);
    size_t dropAt = 3 * kSecond + kSecond / 2;
    samples.erase(samples.begin() + static_cast<long>(dropAt), samples.begin() + static_cast<long>(dropAt + kSecond / 100));
    soak::SoakFindings findings = soak::AnalyseRecording(samples);
    ASSERT_EQ(findings.jumpsAt.size(), 1u);
    EXPECT_NEAR(findings.jumpsAt[0], 3.5, 0.001);
    EXPECT_TRUE(findings.gapsAt.empty());
    ASSERT_EQ(findings.delaySteps.size(), 1u);
    EXPECT_NEAR(findings.delaySteps[0].atSeconds, 3.99, 0.001);
    EXPECT_NEAR(findings.delaySteps[0].byMs, -10, 0.05);
    EXPECT_LT(soak::DelayDriftMs(findings), -5);
}

TEST(SoakAnalysisTest, SilenceInTheToneIsAGap) {
    std::vector<int16_t> samples = soak::MakeSoakSignal(8);
    size_t silentAt = 5 * kSecond + kSecond / 2;
    std::fill(samples.begin() + static_cast<long>(silentAt), samples.begin() + static_cast<long>(silentAt + kSecond / 50), 0);
    soak::SoakFindings findings = soak::AnalyseRecording(samples);
    ASSERT_FALSE(findings.gapsAt.empty());
    EXPECT_NEAR(findings.gapsAt.front(), 5.5, 0.006);
    EXPECT_TRUE(findings.delaySteps.empty());
}

}  // namespace
