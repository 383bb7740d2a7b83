#include "rate_following.h"

#include <gtest/gtest.h>

namespace {

// Settings of the test's own, so that each step can be worked out by hand: 10 ms held is
// right, 0.1 % of rate a millisecond, at most 1 %, each reading counting for half.
const RateFollowingSettings SETTINGS = {10, 1e-3, 1e-2, 0.5};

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

}  // namespace
