#include "streaming/rate_following.h"

#include <gtest/gtest.h>

namespace {

// Settings of the test's own, so that each step can be worked out by hand: 10 ms held is
// right, 0.1 % of rate a millisecond, at most 1 %, each reading counting for half, and more
// than 5 ms over cut out.
const RateFollowingSettings SETTINGS = {10, 1e-3, 1e-2, 0.5, 5};

double StepAfter(HeldSoundFollower& follower, double heldMs, int readings) {
    double step = 1;
    for (int reading = 0; reading < readings; ++reading) step = follower.Step(heldMs);
    return step;
}

TEST(HeldSoundFollowerTest, StepFollowsWhatTheDeviceHolds) {
    struct Case {
        double heldMs;
        double step;
    } cases[] = {
        {10, 1.0},      // holding what it should: read as it comes
        {15, 1.005},    // more: read faster, so that less comes out
        {6, 0.996},     // less: read slower
        {40, 1.01},     // far more: no faster than the most
        {-30, 0.99},    // far less, as after the device starts again: no slower than the most
    };
    for (const Case& c : cases) {
        HeldSoundFollower follower(SETTINGS);
        EXPECT_NEAR(StepAfter(follower, c.heldMs, 60), c.step, 1e-9) << "held " << c.heldMs << " ms";
    }
}

TEST(HeldSoundFollowerTest, OneReadingFarOffMovesTheStepByItsShareOnly) {
    HeldSoundFollower follower(SETTINGS);
    StepAfter(follower, 10, 5);
    EXPECT_NEAR(follower.Step(14), 1.002, 1e-9);
    EXPECT_NEAR(follower.Step(10), 1.001, 1e-9);
}

TEST(HeldSoundFollowerTest, RestartForgetsWhatWasHeldBefore) {
    HeldSoundFollower follower(SETTINGS);
    StepAfter(follower, 40, 60);
    follower.Restart();
    EXPECT_NEAR(follower.Step(10), 1.0, 1e-9);
}

// Only an excess that the rate would take long to ease is offered for cutting, in full.
TEST(HeldSoundFollowerTest, ExcessIsOfferedForCuttingOnlyFarOverWhatShouldBeHeld) {
    struct Case {
        double heldMs;
        double excessMs;
    } cases[] = {{10, 0}, {15, 0}, {15.5, 5.5}, {30, 20}, {-30, 0}};
    for (const Case& c : cases) {
        HeldSoundFollower follower(SETTINGS);
        follower.Step(c.heldMs);
        EXPECT_DOUBLE_EQ(follower.ExcessMs(), c.excessMs) << "held " << c.heldMs << " ms";
    }
}

// After a cut the device is taken to hold what is left: nothing more to cut, and the rate
// is not eased for what already went.
TEST(HeldSoundFollowerTest, ACutLeavesNothingToCutOrToEase) {
    HeldSoundFollower follower(SETTINGS);
    StepAfter(follower, 30, 60);
    follower.Cut(20);
    EXPECT_EQ(follower.ExcessMs(), 0);
    EXPECT_NEAR(follower.Step(10), 1.0, 1e-9);
}

TEST(HeldSoundFollowerTest, APartOfTheExcessCutLeavesTheRest) {
    HeldSoundFollower follower(SETTINGS);
    follower.Step(30);
    follower.Cut(4);
    EXPECT_DOUBLE_EQ(follower.ExcessMs(), 16);
}

}  // namespace
