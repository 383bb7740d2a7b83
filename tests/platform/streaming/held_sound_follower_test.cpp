#include "streaming/held_sound_follower.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The product's own settings: what the loop does with them is what the speakers get.
const RateFollowingSettings& SETTINGS = RENDER_RATE_FOLLOWING;
constexpr double BLOCK_MS = 5;
constexpr int BLOCKS_A_SECOND = 200;

// What the device holds at its start in most of the tests, and the delay read with it: no
// more than it should be, so that nothing is cut.
constexpr double START_HELD_MS = 12;
const double START_DELAY_MS = SETTINGS.delayMs;

// The render device and the capture device in a loop: each block brings BLOCK_MS of the
// capture device's sound, which the render device plays in (1 + offset) times less time. The
// reading of what it holds swings as blocks come early and late (three early, one late) and
// wanders by 1.5 ms over seconds, as a sound server's timing does.
class DeviceLoop {
public:
    DeviceLoop(double offset, double heldMs) : offset_(offset), heldMs_(heldMs) {}

    double Block(HeldSoundFollower& follower) {
        static const double SWING_MS[] = {-1.25, -1.25, -1.25, 3.75};
        double wanderMs = 1.5 * std::sin(2 * 3.14159265358979 * block_ / (7.0 * BLOCKS_A_SECOND));
        double step = follower.Step(heldMs_ + SWING_MS[block_ % 4] + wanderMs, START_DELAY_MS, BLOCK_MS);
        ++block_;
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

// A follower past the device's start, settled at what it held then.
HeldSoundFollower SettledAt(double heldMs) {
    HeldSoundFollower follower(SETTINGS);
    for (double ms = 0; ms <= SETTINGS.settleAfterMs; ms += BLOCK_MS) follower.Step(heldMs, START_DELAY_MS, BLOCK_MS);
    return follower;
}

double PartsPerMillion(double step, double offset) { return std::fabs(step - (1 + offset)) * 1e6; }

// From the devices parting by up to 200 ppm the rate settles at their ratio within 20 ppm and
// stays there; what the device holds stays within a few milliseconds of what it started with.
TEST(HeldSoundFollowerTest, TheRateSettlesAtTheDevicesRatioAndStays) {
    for (double offset : {2e-4, -2e-4, 5e-6, 0.0}) {
        HeldSoundFollower follower(SETTINGS);
        DeviceLoop loop(offset, START_HELD_MS);
        double worstAfterSettling = 0, mostHeldAway = 0;
        for (int block = 0; block < 400 * BLOCKS_A_SECOND; ++block) {
            double step = loop.Block(follower);
            if (block >= 280 * BLOCKS_A_SECOND) worstAfterSettling = std::max(worstAfterSettling, PartsPerMillion(step, offset));
            mostHeldAway = std::max(mostHeldAway, std::fabs(loop.HeldMs() - START_HELD_MS));
        }
        EXPECT_LT(worstAfterSettling, 20) << "offset " << offset;
        EXPECT_LT(mostHeldAway, 6) << "offset " << offset;
    }
}

// Devices a few parts a million apart, as most are, keep the pitch within 20 ppm from the
// start, through the swing of early and late blocks and the wander of the readings, whatever
// the device started with: a start that leaves it holding more or less is held where it is,
// not eased by a change of pitch.
TEST(HeldSoundFollowerTest, ThePitchHoldsStillFromTheStart) {
    for (double startMs : {START_HELD_MS, START_HELD_MS - 6, START_HELD_MS + 8}) {
        HeldSoundFollower follower(SETTINGS);
        DeviceLoop loop(5e-6, startMs);
        double worst = 0;
        for (int block = 0; block < 120 * BLOCKS_A_SECOND; ++block) {
            double step = loop.Block(follower);
            if (block >= 2 * BLOCKS_A_SECOND) worst = std::max(worst, PartsPerMillion(step, 5e-6));
        }
        EXPECT_LT(worst, 20) << "starting at " << startMs << " ms";
        EXPECT_EQ(follower.ExcessMs(BLOCK_MS, BLOCK_MS), 0) << "starting at " << startMs << " ms";
    }
}

// A block lost (5 ms less held) or one come twice is made up without hunting: what the device
// holds swings past what it held before once at most, by less than the step, and is back
// within the steady band for good.
TEST(HeldSoundFollowerTest, AStepInWhatIsHeldIsTakenOutWithoutHunting) {
    for (double lostMs : {5.0, -5.0}) {
        HeldSoundFollower follower(SETTINGS);
        DeviceLoop loop(5e-6, START_HELD_MS);
        for (int block = 0; block < 30 * BLOCKS_A_SECOND; ++block) loop.Block(follower);
        const double beforeMs = loop.HeldMs();
        loop.Lose(lostMs);
        double overshoot = 0, awayAtTheEnd = 0;
        int swingsPast = 0, side = -1;
        for (int block = 0; block < 600 * BLOCKS_A_SECOND; ++block) {
            loop.Block(follower);
            double pastMs = (loop.HeldMs() - beforeMs) * (lostMs > 0 ? 1 : -1);
            overshoot = std::max(overshoot, pastMs);
            // A swing counts once it is half a millisecond past, either way.
            if (pastMs * side < -0.5) {
                side = -side;
                ++swingsPast;
            }
            if (block >= 300 * BLOCKS_A_SECOND) awayAtTheEnd = std::max(awayAtTheEnd, std::fabs(pastMs));
        }
        EXPECT_LE(swingsPast, 1) << "lost " << lostMs;
        EXPECT_LT(overshoot, std::fabs(lostMs)) << "lost " << lostMs;
        EXPECT_LT(awayAtTheEnd, SETTINGS.steadyBandMs) << "lost " << lostMs;
    }
}

TEST(HeldSoundFollowerTest, TheChangeIsBounded) {
    for (double awayMs : {40.0, -40.0}) {
        HeldSoundFollower follower = SettledAt(START_HELD_MS);
        double step = 1;
        for (int block = 0; block < 10 * BLOCKS_A_SECOND; ++block) {
            step = follower.Step(START_HELD_MS + awayMs, START_DELAY_MS, BLOCK_MS);
        }
        EXPECT_NEAR(std::fabs(step - 1), SETTINGS.mostChange, 1e-12) << "away " << awayMs;
    }
}

// A device that starts again keeps the ratio learned; what its clock says in its first
// moments is not taken, and its first readings after are averaged, not taken alone.
TEST(HeldSoundFollowerTest, RestartKeepsTheRatioAndAveragesTheFirstReadings) {
    HeldSoundFollower follower(SETTINGS);
    DeviceLoop loop(2e-4, START_HELD_MS);
    for (int block = 0; block < 400 * BLOCKS_A_SECOND; ++block) loop.Block(follower);
    follower.Restart();
    double step = follower.Step(START_HELD_MS - 14, START_DELAY_MS, BLOCK_MS);
    EXPECT_LT(PartsPerMillion(step, 2e-4), 20);
    for (int block = 0; block < 400; ++block) {
        step = follower.Step(START_HELD_MS + (block % 2 ? 2.5 : -2.5), START_DELAY_MS, BLOCK_MS);
    }
    EXPECT_LT(PartsPerMillion(step, 2e-4), 20);
}

// Readings of heldMs for ten smoothing times, by when the smoothed reading is theirs.
void HeldForLong(HeldSoundFollower& follower, double heldMs) {
    for (double ms = 0; ms < 10 * SETTINGS.smoothingMs; ms += BLOCK_MS) follower.Step(heldMs, START_DELAY_MS, BLOCK_MS);
}

// Once settled, only an excess that the rate would take long to ease is offered for cutting,
// in full; one reading far over, as a late block's swing gives, is not.
TEST(HeldSoundFollowerTest, ExcessIsOfferedForCuttingOnlyFarOverWhatTheDeviceSettledAt) {
    double over = SETTINGS.cutAboveMs;
    struct Case {
        double heldMs;
        double excessMs;
    } cases[] = {{START_HELD_MS, 0},
                 {START_HELD_MS + over, 0},
                 {START_HELD_MS + over + 0.5, over + 0.5},
                 {START_HELD_MS + 20, 20},
                 {START_HELD_MS - 30, 0}};
    for (const Case& c : cases) {
        HeldSoundFollower follower = SettledAt(START_HELD_MS);
        HeldForLong(follower, c.heldMs);
        EXPECT_NEAR(follower.ExcessMs(BLOCK_MS, BLOCK_MS), c.excessMs, 0.01) << "held " << c.heldMs << " ms";
    }
    HeldSoundFollower follower = SettledAt(START_HELD_MS);
    follower.Step(START_HELD_MS + 20, START_DELAY_MS, BLOCK_MS);
    EXPECT_EQ(follower.ExcessMs(BLOCK_MS, BLOCK_MS), 0);
}

// After a cut the device is taken to hold what is left: nothing more to cut, and the rate is
// not eased for what already went (the step stays where the next reading keeps it).
TEST(HeldSoundFollowerTest, ACutLeavesNothingToCutOrToEase) {
    HeldSoundFollower follower = SettledAt(START_HELD_MS);
    HeldForLong(follower, START_HELD_MS + 8);
    follower.Cut(follower.ExcessMs(BLOCK_MS, BLOCK_MS));
    EXPECT_EQ(follower.ExcessMs(BLOCK_MS, BLOCK_MS), 0);
    double afterCut = follower.Step(START_HELD_MS, START_DELAY_MS, BLOCK_MS);
    EXPECT_NEAR(afterCut, follower.Step(START_HELD_MS, START_DELAY_MS, BLOCK_MS), 1e-6);
}

// What the server's reports at the start say it took of what the device holds, and so what
// the device must hold at least when a block comes.
constexpr double SERVER_LEAD_MS = 8;
const double LEAST_MS = SERVER_LEAD_MS + SETTINGS.leastAheadMs;
// The fade across a cut's join: what the sound in hand cannot give.
constexpr double FADE_MS = 1;

// A follower at its first reading taken after the device starts, the server having reported.
HeldSoundFollower AtTheStart(double heldMs, double delayMs) {
    HeldSoundFollower follower(SETTINGS);
    follower.ServerRead(SERVER_LEAD_MS);
    for (double ms = BLOCK_MS; ms <= SETTINGS.startMs + BLOCK_MS; ms += BLOCK_MS) {
        follower.Step(heldMs, delayMs, BLOCK_MS);
    }
    return follower;
}

// At the first reading taken after the device starts, the delay over what it should be is
// offered for cutting, once, though it is less than a cut needs later; but only so much that
// the device still holds what the server takes and some way ahead of it.
TEST(HeldSoundFollowerTest, TheStartsDelayOverWhatItShouldBeIsOfferedOnceAtTheStart) {
    struct Case {
        double heldMs;
        double delayOverMs;
        double excessMs;
    } cases[] = {{LEAST_MS + 8, 3, 3}, {LEAST_MS + 1, 3, 1}, {LEAST_MS - 2, 3, 0}, {LEAST_MS + 8, 0, 0},
                 {LEAST_MS + 8, -2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("held " + std::to_string(c.heldMs) + " ms, delay over by " + std::to_string(c.delayOverMs));
        HeldSoundFollower follower(SETTINGS);
        follower.ServerRead(SERVER_LEAD_MS);
        double ms = BLOCK_MS;
        for (; ms <= SETTINGS.startMs; ms += BLOCK_MS) {
            follower.Step(c.heldMs + 10, SETTINGS.delayMs + 10, BLOCK_MS);
            ASSERT_EQ(follower.ExcessMs(BLOCK_MS, BLOCK_MS), 0) << ms << " ms after the start";
        }
        follower.Step(c.heldMs, SETTINGS.delayMs + c.delayOverMs, BLOCK_MS);
        EXPECT_NEAR(follower.ExcessMs(BLOCK_MS, BLOCK_MS), c.excessMs, 1e-9);
        follower.Cut(c.excessMs);
        follower.Step(c.heldMs - c.excessMs, SETTINGS.delayMs + 20, BLOCK_MS);
        EXPECT_EQ(follower.ExcessMs(BLOCK_MS, BLOCK_MS), 0);
    }
}

// Until the server says what it has taken, how far ahead of it the device writes is not known,
// and nothing is cut or held back; its reports count by the most they said.
TEST(HeldSoundFollowerTest, TheStartCutsOnlyAsFarAsTheServersReportsAllow) {
    HeldSoundFollower follower(SETTINGS);
    for (double ms = 0; ms <= SETTINGS.startMs + BLOCK_MS; ms += BLOCK_MS) {
        follower.Step(LEAST_MS + 20, SETTINGS.delayMs + 20, BLOCK_MS);
    }
    EXPECT_EQ(follower.ExcessMs(BLOCK_MS, BLOCK_MS), 0);
    EXPECT_FALSE(follower.HoldBack(BLOCK_MS, BLOCK_MS, BLOCK_MS - FADE_MS));
    follower.ServerRead(SERVER_LEAD_MS + 4);
    follower.ServerRead(SERVER_LEAD_MS);
    EXPECT_NEAR(follower.ExcessMs(BLOCK_MS, BLOCK_MS), 16, 1e-9);
}

// A start's excess larger than a block can give is held back block by block, while the device
// still holds enough for the next, and then offered whole for one cut across what is in hand.
TEST(HeldSoundFollowerTest, TheStartsExcessIsHeldBackForOneCut) {
    struct Case {
        double overMs;
        int blocksHeldBack;
        double excessMs;
    } cases[] = {{3, 0, 3}, {8, 1, 8}, {16, 3, 16}, {30, 5, 28}};
    for (const Case& c : cases) {
        SCOPED_TRACE("over by " + std::to_string(c.overMs) + " ms");
        double heldMs = LEAST_MS + std::min(c.overMs, 28.0);
        HeldSoundFollower follower = AtTheStart(heldMs, SETTINGS.delayMs + c.overMs);
        double inHandMs = BLOCK_MS;
        int heldBack = 0;
        while (follower.HoldBack(inHandMs, BLOCK_MS, inHandMs - FADE_MS)) {
            ++heldBack;
            heldMs -= BLOCK_MS;
            inHandMs += BLOCK_MS;
            ASSERT_GE(heldMs, LEAST_MS) << "the device ran low while sound was held back";
            follower.Step(heldMs, SETTINGS.delayMs + c.overMs - BLOCK_MS * heldBack, BLOCK_MS);
        }
        EXPECT_EQ(heldBack, c.blocksHeldBack);
        double excessMs = follower.ExcessMs(inHandMs, BLOCK_MS);
        EXPECT_NEAR(excessMs, c.excessMs, 1e-9);
        EXPECT_GE(heldMs + inHandMs - excessMs - BLOCK_MS, LEAST_MS - 1e-9) << "the cut left the device low";
    }
}

// A start's excess is cut once, not block after block: cuts one after another early in the
// sound break it up.
TEST(HeldSoundFollowerTest, TheStartsExcessIsOfferedForOneCutOnly) {
    HeldSoundFollower follower = AtTheStart(LEAST_MS + 16, SETTINGS.delayMs + 16);
    ASSERT_NEAR(follower.ExcessMs(BLOCK_MS, BLOCK_MS), 16, 1e-9);
    follower.Cut(4);
    follower.Step(LEAST_MS + 12, SETTINGS.delayMs + 12, BLOCK_MS);
    EXPECT_EQ(follower.ExcessMs(BLOCK_MS, BLOCK_MS), 0);
    EXPECT_FALSE(follower.HoldBack(BLOCK_MS, BLOCK_MS, BLOCK_MS - FADE_MS));
}

// A start over without its cut leaves nothing to cut later, for a cut then falls in steady
// sound; the next start may cut its own.
TEST(HeldSoundFollowerTest, AStartsExcessNotCutIsNotOfferedAgainButARestartOffersItsOwn) {
    HeldSoundFollower follower = AtTheStart(LEAST_MS, SETTINGS.delayMs);
    EXPECT_EQ(follower.ExcessMs(BLOCK_MS, BLOCK_MS), 0);
    for (double ms = 0; ms <= SETTINGS.startCutByMs; ms += BLOCK_MS) {
        follower.Step(LEAST_MS + 10, SETTINGS.delayMs + 4, BLOCK_MS);
    }
    EXPECT_EQ(follower.ExcessMs(BLOCK_MS, BLOCK_MS), 0);
    follower.Restart();
    follower.ServerRead(SERVER_LEAD_MS);
    for (double ms = 0; ms <= SETTINGS.startMs + BLOCK_MS; ms += BLOCK_MS) {
        follower.Step(LEAST_MS + 10, SETTINGS.delayMs + 4, BLOCK_MS);
    }
    EXPECT_NEAR(follower.ExcessMs(BLOCK_MS, BLOCK_MS), 4, 1e-9);
}

TEST(HeldSoundFollowerTest, APartOfTheExcessCutLeavesTheRest) {
    HeldSoundFollower follower = SettledAt(START_HELD_MS);
    HeldForLong(follower, START_HELD_MS + 20);
    follower.Cut(4);
    EXPECT_NEAR(follower.ExcessMs(BLOCK_MS, BLOCK_MS), 16, 0.01);
}

}  // namespace
