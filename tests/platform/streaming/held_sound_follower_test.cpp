#include "streaming/held_sound_follower.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The product's own settings: what the loop does with them is what the speakers get.
const RateFollowingSettings& SETTINGS = RENDER_RATE_FOLLOWING;
constexpr double BLOCK_MS = 5;
constexpr int BLOCKS_A_SECOND = 200;

// The render device and the capture device in a loop: each block brings BLOCK_MS of the
// capture device's sound, which the render device plays in (1 + offset) times less time, and
// the reading of what it holds swings as blocks come early and late (three early, one late).
class DeviceLoop {
public:
    DeviceLoop(double offset, double heldMs) : offset_(offset), heldMs_(heldMs) {}

    double Block(HeldSoundFollower& follower) {
        static const double SWING_MS[] = {-1.25, -1.25, -1.25, 3.75};
        double step = follower.Step(heldMs_ + SWING_MS[block_++ % 4], BLOCK_MS);
        heldMs_ += BLOCK_MS * ((1 + offset_) / step - 1);
        return step;
    }
    double HeldMs() const { return heldMs_; }
    void Lose(double ms) { heldMs_ -= ms; }

private:
    double offset_;
    double heldMs_;
    long block_ = 0;
};

double PartsPerMillion(double step, double offset) { return std::fabs(step - (1 + offset)) * 1e6; }

// From the devices parting by up to 200 ppm the rate settles at their ratio within 20 ppm and
// stays there; what the device holds stays near what it should on the way.
TEST(HeldSoundFollowerTest, TheRateSettlesAtTheDevicesRatioAndStays) {
    for (double offset : {2e-4, -2e-4, 5e-6, 0.0}) {
        HeldSoundFollower follower(SETTINGS);
        DeviceLoop loop(offset, SETTINGS.heldMs);
        double worstAfterSettling = 0, mostHeldAway = 0;
        for (int block = 0; block < 240 * BLOCKS_A_SECOND; ++block) {
            double step = loop.Block(follower);
            if (block >= 120 * BLOCKS_A_SECOND) worstAfterSettling = std::max(worstAfterSettling, PartsPerMillion(step, offset));
            mostHeldAway = std::max(mostHeldAway, std::fabs(loop.HeldMs() - SETTINGS.heldMs));
        }
        EXPECT_LT(worstAfterSettling, 20) << "offset " << offset;
        EXPECT_LT(mostHeldAway, 3) << "offset " << offset;
    }
}

// Settled, the swing of early and late blocks barely moves the rate.
TEST(HeldSoundFollowerTest, ASettledRateHoldsStillThroughTheSwingOfTheBlocks) {
    HeldSoundFollower follower(SETTINGS);
    DeviceLoop loop(5e-6, SETTINGS.heldMs);
    double lowest = 2, highest = 0;
    for (int block = 0; block < 60 * BLOCKS_A_SECOND; ++block) {
        double step = loop.Block(follower);
        if (block >= 2 * BLOCKS_A_SECOND) {
            lowest = std::min(lowest, step);
            highest = std::max(highest, step);
        }
    }
    EXPECT_LT((highest - lowest) * 1e6, 10);
}

// A block lost (5 ms less held) is made up without hunting: what the device holds comes back
// and does not swing past what it should by more than a fifth of the loss.
TEST(HeldSoundFollowerTest, AStepInWhatIsHeldIsTakenOutWithoutHunting) {
    for (double lostMs : {5.0, -4.0}) {
        HeldSoundFollower follower(SETTINGS);
        DeviceLoop loop(5e-6, SETTINGS.heldMs);
        for (int block = 0; block < 30 * BLOCKS_A_SECOND; ++block) loop.Block(follower);
        loop.Lose(lostMs);
        double overshoot = 0;
        for (int block = 0; block < 90 * BLOCKS_A_SECOND; ++block) {
            loop.Block(follower);
            double pastMs = (loop.HeldMs() - SETTINGS.heldMs) * (lostMs > 0 ? 1 : -1);
            overshoot = std::max(overshoot, pastMs);
        }
        EXPECT_LT(overshoot, std::fabs(lostMs) / 5) << "lost " << lostMs;
        EXPECT_NEAR(loop.HeldMs(), SETTINGS.heldMs, 0.2) << "lost " << lostMs;
    }
}

TEST(HeldSoundFollowerTest, TheChangeIsBounded) {
    for (double heldMs : {SETTINGS.heldMs + 40, SETTINGS.heldMs - 40}) {
        HeldSoundFollower follower(SETTINGS);
        double step = 1;
        for (int block = 0; block < 10 * BLOCKS_A_SECOND; ++block) step = follower.Step(heldMs, BLOCK_MS);
        EXPECT_NEAR(std::fabs(step - 1), SETTINGS.mostChange, 1e-12) << "held " << heldMs;
    }
}

// A device that starts again keeps the ratio learned, and its first readings are averaged
// instead of one of them being taken alone.
TEST(HeldSoundFollowerTest, RestartKeepsTheRatioAndAveragesTheFirstReadings) {
    HeldSoundFollower follower(SETTINGS);
    DeviceLoop loop(2e-4, SETTINGS.heldMs);
    for (int block = 0; block < 240 * BLOCKS_A_SECOND; ++block) loop.Block(follower);
    follower.Restart();
    double step = 1;
    for (int block = 0; block < 40; ++block) step = follower.Step(SETTINGS.heldMs + (block % 2 ? 2.5 : -2.5), BLOCK_MS);
    EXPECT_LT(PartsPerMillion(step, 2e-4), 20);
}

// Only an excess that the rate would take long to ease is offered for cutting, in full.
TEST(HeldSoundFollowerTest, ExcessIsOfferedForCuttingOnlyFarOverWhatShouldBeHeld) {
    double over = SETTINGS.cutAboveMs;
    struct Case {
        double heldMs;
        double excessMs;
    } cases[] = {{SETTINGS.heldMs, 0},
                 {SETTINGS.heldMs + over, 0},
                 {SETTINGS.heldMs + over + 0.5, over + 0.5},
                 {SETTINGS.heldMs + 20, 20},
                 {SETTINGS.heldMs - 30, 0}};
    for (const Case& c : cases) {
        HeldSoundFollower follower(SETTINGS);
        follower.Step(c.heldMs, BLOCK_MS);
        EXPECT_DOUBLE_EQ(follower.ExcessMs(), c.excessMs) << "held " << c.heldMs << " ms";
    }
}

// After a cut the device is taken to hold what is left: nothing more to cut, and the rate
// is not eased for what already went.
TEST(HeldSoundFollowerTest, ACutLeavesNothingToCutOrToEase) {
    HeldSoundFollower follower(SETTINGS);
    follower.Step(SETTINGS.heldMs + 8, BLOCK_MS);
    follower.Cut(8);
    EXPECT_EQ(follower.ExcessMs(), 0);
    // Only what the one reading before the cut taught: well under a part a million.
    EXPECT_NEAR(follower.Step(SETTINGS.heldMs, BLOCK_MS), 1.0, 1e-6);
}

TEST(HeldSoundFollowerTest, APartOfTheExcessCutLeavesTheRest) {
    HeldSoundFollower follower(SETTINGS);
    follower.Step(SETTINGS.heldMs + 20, BLOCK_MS);
    follower.Cut(4);
    EXPECT_DOUBLE_EQ(follower.ExcessMs(), 16);
}

}  // namespace
