#include "streaming/held_sound_follower.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The product's own settings: what the loop does with them is what the speakers get.
const RateFollowingSettings& SETTINGS = RENDER_RATE_FOLLOWING;
constexpr double BLOCK_MS = 5;
constexpr int BLOCKS_A_SECOND = 200;

// What the device holds at its start in most of the tests, and how long a block waited at the
// capture device before it came: the delay is their sum.
constexpr double START_HELD_MS = 12;
constexpr double AGE_MS = 4;
const double START_DELAY_MS = START_HELD_MS + AGE_MS;

// The render device and the capture device in a loop: each block brings BLOCK_MS of the
// capture device's sound, which the render device plays in (1 + offset) times less time. The
// blocks come early and late (three early, one late) and later still for seconds at a time, as
// a sound server hands them over: what the device holds swings and wanders by as much as their
// wait before they came, and the delay, the sum of the two, does neither. Where the capture
// device's stamps run apart from its sound (stampDrift a second), the delay drifts by that much.
class DeviceLoop {
public:
    DeviceLoop(double offset, double heldMs, double stampDrift = 0)
        : offset_(offset), delayMs_(heldMs + AGE_MS), stampDrift_(stampDrift) {}

    double Block(HeldSoundFollower& follower) {
        static const double SWING_MS[] = {-1.25, -1.25, -1.25, 3.75};
        double seconds = static_cast<double>(block_) / BLOCKS_A_SECOND;
        double lateMs = SWING_MS[block_ % 4] + 1.5 * std::sin(2 * 3.14159265358979 * seconds / 7.0);
        double stampedMs = stampDrift_ * seconds * 1000 + stampJumpsMs_;
        double heldMs = std::min(HeldMs() - lateMs, fullAtMs_);
        double waitingMs = HeldMs() - lateMs - heldMs;
        double step = follower.Step(heldMs, delayMs_ + stampedMs, BLOCK_MS, waitingMs);
        ++block_;
        delayMs_ += BLOCK_MS * ((1 + offset_) / step - 1);
        return step;
    }
    double HeldMs() const { return delayMs_ - AGE_MS; }
    void Lose(double ms) { delayMs_ -= ms; }
    // The capture device's stamps set again: the delay read by them jumps, the sound's does not.
    void JumpStamps(double ms) { stampJumpsMs_ += ms; }
    // A device that holds no more than this (its server reads it at the latency of its buffer):
    // what comes beyond it waits ahead of it.
    void FullAt(double ms) { fullAtMs_ = ms; }

private:
    double offset_;
    double delayMs_;
    double stampDrift_;
    double stampJumpsMs_ = 0;
    double fullAtMs_ = std::numeric_limits<double>::infinity();
    long block_ = 0;
};

// A follower past the device's start, settled at what it held then.
HeldSoundFollower SettledAt(double heldMs) {
    HeldSoundFollower follower(SETTINGS);
    for (double ms = 0; ms <= SETTINGS.settleAfterMs; ms += BLOCK_MS) follower.Step(heldMs, heldMs + AGE_MS, BLOCK_MS);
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
        for (int block = 0; block < 600 * BLOCKS_A_SECOND; ++block) {
            double step = loop.Block(follower);
            if (block >= 480 * BLOCKS_A_SECOND) worstAfterSettling = std::max(worstAfterSettling, PartsPerMillion(step, offset));
            mostHeldAway = std::max(mostHeldAway, std::fabs(loop.HeldMs() - START_HELD_MS));
        }
        EXPECT_LT(worstAfterSettling, 20) << "offset " << offset;
        EXPECT_LT(mostHeldAway, 6) << "offset " << offset;
    }
}

// Devices a few parts a million apart, as most are, keep the pitch within 20 ppm from the
// start, and still: the swing of early and late blocks and their wander over seconds move the
// rate by less than 3 ppm in any second, whatever the device started with. A 50 ms stretch of a
// 17 kHz tone then bends by under a third of a nanosecond from its line: 90 dB under the tone.
TEST(HeldSoundFollowerTest, ThePitchHoldsStillFromTheStart) {
    for (double startMs : {START_HELD_MS, START_HELD_MS - 6, START_HELD_MS + 8}) {
        HeldSoundFollower follower(SETTINGS);
        DeviceLoop loop(5e-6, startMs);
        double worst = 0, fastest = 0;
        std::vector<double> steps;
        for (int block = 0; block < 120 * BLOCKS_A_SECOND; ++block) {
            steps.push_back(loop.Block(follower));
            if (block < 2 * BLOCKS_A_SECOND) continue;
            worst = std::max(worst, PartsPerMillion(steps.back(), 5e-6));
            fastest = std::max(fastest, std::fabs(steps.back() - steps[steps.size() - 1 - BLOCKS_A_SECOND]) * 1e6);
        }
        EXPECT_LT(worst, 20) << "starting at " << startMs << " ms";
        EXPECT_LT(fastest, 3) << "ppm a second, starting at " << startMs << " ms";
        EXPECT_EQ(follower.ExcessMs(BLOCK_MS, BLOCK_MS), 0) << "starting at " << startMs << " ms";
    }
}

// The capture device's stamps do not always keep to its sound (at 44.1 kHz a private server's
// ran 200 ppm apart): what the delay reads by them drifts, and the rate follows what the device
// holds over tens of seconds instead, so that it still settles at the devices' ratio.
TEST(HeldSoundFollowerTest, StampsThatDriftFromTheSoundDoNotLeadTheRateAway) {
    for (double stampDrift : {-2e-4, 2e-4}) {
        HeldSoundFollower follower(SETTINGS);
        DeviceLoop loop(7e-5, START_HELD_MS, stampDrift);
        double worstAfterSettling = 0, mostHeldAway = 0;
        for (int block = 0; block < 600 * BLOCKS_A_SECOND; ++block) {
            double step = loop.Block(follower);
            if (block >= 480 * BLOCKS_A_SECOND) worstAfterSettling = std::max(worstAfterSettling, PartsPerMillion(step, 7e-5));
            mostHeldAway = std::max(mostHeldAway, std::fabs(loop.HeldMs() - START_HELD_MS));
        }
        EXPECT_LT(worstAfterSettling, 20) << "stamps " << stampDrift;
        EXPECT_LT(mostHeldAway, 6) << "stamps " << stampDrift;
    }
}

// Nor do stamps that drift move the delay for good. What follows the block's wait over 10 s falls
// behind a wait that drifts, by as much as it drifts in those 10 s (2 ms at 200 ppm); unmade,
// that lag is taken for sound in hand, and the delay crept by 1.3 to 2.7 ms in ten minutes
// between devices that keep the same rate.
TEST(HeldSoundFollowerTest, StampsThatDriftLeaveTheDelayWhereItSettled) {
    for (double stampDrift : {-2e-4, 2e-4}) {
        HeldSoundFollower follower(SETTINGS);
        DeviceLoop loop(0, START_HELD_MS, stampDrift);
        for (int block = 0; block < 600 * BLOCKS_A_SECOND; ++block) loop.Block(follower);
        EXPECT_LT(std::fabs(loop.HeldMs() - START_HELD_MS), 1) << "stamps " << stampDrift;
    }
}

// Where the server reads the render device at the latency of its buffer, the device is full and
// what the capture device gives faster waits ahead of it: what the device holds stays as it was
// while the delay grows (by 4 ms in ten minutes for devices 5 ppm apart, 120 for 200 ppm). The
// sound that waits counts as sound in hand, so the rate still settles at the devices' ratio and
// the delay stays where it settled.
TEST(HeldSoundFollowerTest, SoundThatWaitsAheadOfAFullDeviceIsTakenAwayByTheRate) {
    for (double offset : {5e-6, 2e-4}) {
        for (double stampDrift : {0.0, 2e-4}) {
            HeldSoundFollower follower(SETTINGS);
            DeviceLoop loop(offset, START_HELD_MS, stampDrift);
            loop.FullAt(START_HELD_MS - 2);
            double worstAfterSettling = 0, mostAway = 0;
            for (int block = 0; block < 600 * BLOCKS_A_SECOND; ++block) {
                double step = loop.Block(follower);
                if (block >= 480 * BLOCKS_A_SECOND) worstAfterSettling = std::max(worstAfterSettling, PartsPerMillion(step, offset));
                if (block >= 2 * BLOCKS_A_SECOND) mostAway = std::max(mostAway, std::fabs(loop.HeldMs() - START_HELD_MS));
            }
            EXPECT_LT(worstAfterSettling, 20) << "offset " << offset << ", stamps " << stampDrift;
            EXPECT_LT(mostAway, 6) << "offset " << offset << ", stamps " << stampDrift;
        }
    }
}

// Stamps set again now and then (a private server's at 44.1 kHz jumped by 2.7 ms every few
// seconds) make the delay read by them jump: the rate does not follow.
TEST(HeldSoundFollowerTest, AJumpOfTheStampsDoesNotMoveTheRate) {
    for (double jumpMs : {-2.7, 2.7, -10.0}) {
        HeldSoundFollower follower(SETTINGS);
        DeviceLoop loop(5e-6, START_HELD_MS);
        double before = 1;
        for (int block = 0; block < 20 * BLOCKS_A_SECOND; ++block) before = loop.Block(follower);
        loop.JumpStamps(jumpMs);
        double mostMoved = 0;
        for (int block = 0; block < 30 * BLOCKS_A_SECOND; ++block) {
            mostMoved = std::max(mostMoved, std::fabs(loop.Block(follower) - before) * 1e6);
        }
        EXPECT_LT(mostMoved, 3) << "stamps jumped by " << jumpMs << " ms";
        EXPECT_EQ(follower.ExcessMs(BLOCK_MS, BLOCK_MS), 0) << "stamps jumped by " << jumpMs << " ms";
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

// However far the delay is away, the rate changes by no more than its bound, and gets there no
// faster than its pace: no step in it, from block to block; once the start is over and the rate
// has gone to the ratio it gave, no faster than the steady pace.
TEST(HeldSoundFollowerTest, TheChangeIsBoundedInSizeAndPace) {
    for (double awayMs : {40.0, -40.0}) {
        HeldSoundFollower follower = SettledAt(START_HELD_MS);
        double step = 1, fastest = 0, fastestLater = 0;
        for (int block = 0; block < 2400 * BLOCKS_A_SECOND; ++block) {
            double next = follower.Step(START_HELD_MS + awayMs, START_DELAY_MS + awayMs, BLOCK_MS);
            double pace = std::fabs(next - step) * BLOCKS_A_SECOND;
            fastest = std::max(fastest, pace);
            if (block >= 200 * BLOCKS_A_SECOND) fastestLater = std::max(fastestLater, pace);
            step = next;
        }
        EXPECT_NEAR(std::fabs(step - 1), SETTINGS.mostChange, 1e-12) << "away " << awayMs;
        EXPECT_LE(fastest, SETTINGS.mostChangePerSecond * (1 + 1e-9)) << "away " << awayMs;
        EXPECT_LE(fastestLater, SETTINGS.steadyChangePerSecond * (1 + 1e-6)) << "away " << awayMs;
    }
}

// Devices hundreds of ppm apart, as two sound cards may be: what the device holds drifts along
// a line by their ratio while the start lasts, and the rate goes to it then; after that the rate
// moves slowly, through the swing and wander of the readings and while it makes up what the
// start left over or under. A 50 ms stretch of a 17 kHz tone then bends by a tenth of a
// nanosecond from its line: 100 dB under the tone. Before, a rate kept at the steady band's edge
// chased the wander at 20 ppm a second (74 dB).
TEST(HeldSoundFollowerTest, DevicesFarApartAreFollowedSlowlyOnceTheStartIsOver) {
    const double overMs = SETTINGS.learningMs + SETTINGS.mostChange / SETTINGS.mostChangePerSecond * 1000;
    for (double offset : {2e-4, -2e-4, 1e-4, -1e-4}) {
        HeldSoundFollower follower(SETTINGS);
        DeviceLoop loop(offset, START_HELD_MS);
        std::vector<double> steps;
        double fastest = 0, worstLater = 0, mostHeldAway = 0;
        for (int block = 0; block < 600 * BLOCKS_A_SECOND; ++block) {
            steps.push_back(loop.Block(follower));
            mostHeldAway = std::max(mostHeldAway, std::fabs(loop.HeldMs() - START_HELD_MS));
            if (block * BLOCK_MS < overMs) continue;
            fastest = std::max(fastest, std::fabs(steps.back() - steps[steps.size() - 1 - BLOCKS_A_SECOND]) * 1e6);
            if (block >= 300 * BLOCKS_A_SECOND) worstLater = std::max(worstLater, PartsPerMillion(steps.back(), offset));
        }
        EXPECT_LE(fastest, SETTINGS.steadyChangePerSecond * 1e6 * (1 + 1e-6)) << "ppm a second, offset " << offset;
        EXPECT_LT(worstLater, 10) << "offset " << offset;
        EXPECT_LT(mostHeldAway, 6) << "offset " << offset;
    }
}

// A block let go while the device starts is a step in what it holds, and would tilt the start's
// line by hundreds of ppm (a straight line fitted across a step of 5 ms in 29 s slopes by up to
// 250 ppm): the line's thirds then disagree, and the middle of their drifts is taken, which the
// step does not move. The rate still settles at the devices' ratio, and the block is made up.
TEST(HeldSoundFollowerTest, ABlockLetGoWhileTheDeviceStartsDoesNotTiltTheRatio) {
    for (double offset : {0.0, 2e-4, -2e-4}) {
        for (double lostAtMs : {5000.0, 15000.0, 25000.0}) {
            HeldSoundFollower follower(SETTINGS);
            DeviceLoop loop(offset, START_HELD_MS);
            double worstLater = 0;
            for (int block = 0; block < 600 * BLOCKS_A_SECOND; ++block) {
                if (block * BLOCK_MS == lostAtMs) loop.Lose(BLOCK_MS);
                double step = loop.Block(follower);
                if (block >= 300 * BLOCKS_A_SECOND) worstLater = std::max(worstLater, PartsPerMillion(step, offset));
            }
            EXPECT_LT(worstLater, 20) << "offset " << offset << ", lost at " << lostAtMs << " ms";
            EXPECT_LT(std::fabs(loop.HeldMs() - START_HELD_MS), SETTINGS.steadyBandMs)
                << "offset " << offset << ", lost at " << lostAtMs << " ms";
        }
    }
}

// A device that runs short skips ahead (a gap, and the delay that much longer): the delay it
// should have is raised a step and kept there, so that the next late block does not break the
// sound again; after a clean stretch it is eased back down, at a pace that moves the pitch by
// 10 ppm, and the device is back where it started within a minute of that.
TEST(HeldSoundFollowerTest, RunningShortRaisesTheDelayAStepUntilACleanStretchEasesItBack) {
    HeldSoundFollower follower(SETTINGS);
    DeviceLoop loop(5e-6, START_HELD_MS);
    for (int block = 0; block < 20 * BLOCKS_A_SECOND; ++block) loop.Block(follower);
    const double skippedMs = 3;
    loop.Lose(-skippedMs);
    follower.RanShort(skippedMs);
    EXPECT_EQ(follower.RaisedMs(), SETTINGS.raiseStepMs);
    double mostAway = 0;
    for (int block = 0; block < SETTINGS.cleanStretchMs / BLOCK_MS; ++block) {
        loop.Block(follower);
        mostAway = std::max(mostAway, std::fabs(loop.HeldMs() - START_HELD_MS - SETTINGS.raiseStepMs));
    }
    EXPECT_LT(mostAway, 1) << "the raised delay was not kept";
    const double easingMs = SETTINGS.raiseStepMs / SETTINGS.lowerPerSecond * 1000;
    for (int block = 0; block < (easingMs + 60000) / BLOCK_MS; ++block) loop.Block(follower);
    EXPECT_EQ(follower.RaisedMs(), 0);
    EXPECT_LT(std::fabs(loop.HeldMs() - START_HELD_MS), 1);
}

// Running short again while the delay is eased down raises it from where it was.
TEST(HeldSoundFollowerTest, RunningShortWhileEasingDownRaisesFromWhereTheDelayWas) {
    HeldSoundFollower follower = SettledAt(START_HELD_MS);
    follower.RanShort(3);
    for (double ms = 0; ms < SETTINGS.cleanStretchMs + 5000; ms += BLOCK_MS) follower.Step(START_HELD_MS, START_DELAY_MS, BLOCK_MS);
    double partly = follower.RaisedMs();
    ASSERT_GT(partly, 0);
    ASSERT_LT(partly, SETTINGS.raiseStepMs);
    follower.RanShort(3);
    EXPECT_NEAR(follower.RaisedMs(), SETTINGS.raiseStepMs, 1e-9);
}

// A device that starts again keeps the ratio learned; what its clock says in its first
// moments is not taken, and its first readings after are averaged, not taken alone.
TEST(HeldSoundFollowerTest, RestartKeepsTheRatioAndAveragesTheFirstReadings) {
    HeldSoundFollower follower(SETTINGS);
    DeviceLoop loop(2e-4, START_HELD_MS);
    for (int block = 0; block < 600 * BLOCKS_A_SECOND; ++block) loop.Block(follower);
    follower.Restart();
    double step = follower.Step(START_HELD_MS - 14, START_DELAY_MS - 14, BLOCK_MS);
    EXPECT_LT(PartsPerMillion(step, 2e-4), 20);
    for (int block = 0; block < 400; ++block) {
        double swing = block % 2 ? 2.5 : -2.5;
        step = follower.Step(START_HELD_MS + swing, START_DELAY_MS + swing, BLOCK_MS);
    }
    EXPECT_LT(PartsPerMillion(step, 2e-4), 20);
}

// Readings of what the device holds, and the delay with it, moved from START_HELD_MS to heldMs
// over a second, as what it holds moves, then held for ten smoothing times, by when the
// smoothed reading is theirs.
void HeldForLong(HeldSoundFollower& follower, double heldMs) {
    for (double ms = 0; ms < 1000 + 10 * SETTINGS.smoothingMs; ms += BLOCK_MS) {
        double nowMs = START_HELD_MS + (heldMs - START_HELD_MS) * std::min(1.0, ms / 1000);
        follower.Step(nowMs, nowMs + AGE_MS, BLOCK_MS);
    }
}

// Once settled, only an excess far beyond what the rate eases away is offered for cutting, in
// full; one reading far over, as a late block's swing gives, is not.
TEST(HeldSoundFollowerTest, ExcessIsOfferedForCuttingOnlyFarOverWhatTheDeviceSettledAt) {
    double over = SETTINGS.cutAboveMs;
    struct Case {
        double heldMs;
        double excessMs;
    } cases[] = {{START_HELD_MS, 0},
                 {START_HELD_MS + over, 0},
                 {START_HELD_MS + over + 0.5, over + 0.5},
                 {START_HELD_MS + over + 10, over + 10},
                 {START_HELD_MS - 30, 0}};
    for (const Case& c : cases) {
        HeldSoundFollower follower = SettledAt(START_HELD_MS);
        HeldForLong(follower, c.heldMs);
        EXPECT_NEAR(follower.ExcessMs(BLOCK_MS, BLOCK_MS), c.excessMs, 0.01) << "held " << c.heldMs << " ms";
    }
    HeldSoundFollower follower = SettledAt(START_HELD_MS);
    follower.Step(START_HELD_MS + over + 10, START_DELAY_MS + over + 10, BLOCK_MS);
    EXPECT_EQ(follower.ExcessMs(BLOCK_MS, BLOCK_MS), 0);
}

// After a cut the device is taken to hold what is left: nothing more to cut, and the rate is
// not eased for what already went (the step stays where the next reading keeps it).
TEST(HeldSoundFollowerTest, ACutLeavesNothingToCutOrToEase) {
    HeldSoundFollower follower = SettledAt(START_HELD_MS);
    HeldForLong(follower, START_HELD_MS + SETTINGS.cutAboveMs + 8);
    follower.Cut(follower.ExcessMs(BLOCK_MS, BLOCK_MS));
    EXPECT_EQ(follower.ExcessMs(BLOCK_MS, BLOCK_MS), 0);
    double afterCut = follower.Step(START_HELD_MS, START_DELAY_MS, BLOCK_MS);
    EXPECT_NEAR(afterCut, follower.Step(START_HELD_MS, START_DELAY_MS, BLOCK_MS), 1e-6);
}

// What the server's reports at the start say it took of what the device holds, and so what
// the device must hold at least when a block comes.
constexpr double SERVER_LEAD_MS = 8;
const double LEAST_MS = SERVER_LEAD_MS + SETTINGS.leastAheadMs;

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

// The start's cut comes before the readings settle, and what is over is reckoned from where they
// settle after it: the rate does not move for what was cut. (Taken off the smoothed change as
// well, it ran the rate to its pace bound for ten seconds at every start.)
TEST(HeldSoundFollowerTest, TheStartsCutLeavesTheRateStill) {
    const double overMs = 20;
    HeldSoundFollower follower = AtTheStart(LEAST_MS + overMs, SETTINGS.delayMs + overMs);
    double cutMs = follower.ExcessMs(BLOCK_MS, BLOCK_MS);
    ASSERT_NEAR(cutMs, overMs, 1e-9);
    follower.Cut(cutMs);
    double mostMoved = 0;
    for (double ms = 0; ms < 20000; ms += BLOCK_MS) {
        double step = follower.Step(LEAST_MS, SETTINGS.delayMs, BLOCK_MS);
        mostMoved = std::max(mostMoved, std::fabs(step - 1) * 1e6);
    }
    EXPECT_LT(mostMoved, 1) << "ppm";
}

// Until the server says what it has taken, how far ahead of it the device writes is not known,
// and nothing is cut or held back; its reports count by the most they said.
TEST(HeldSoundFollowerTest, TheStartCutsOnlyAsFarAsTheServersReportsAllow) {
    HeldSoundFollower follower(SETTINGS);
    for (double ms = 0; ms <= SETTINGS.startMs + BLOCK_MS; ms += BLOCK_MS) {
        follower.Step(LEAST_MS + 20, SETTINGS.delayMs + 20, BLOCK_MS);
    }
    EXPECT_EQ(follower.ExcessMs(BLOCK_MS, BLOCK_MS), 0);
    follower.ServerRead(SERVER_LEAD_MS + 4);
    follower.ServerRead(SERVER_LEAD_MS);
    EXPECT_NEAR(follower.ExcessMs(BLOCK_MS, BLOCK_MS), 16, 1e-9);
}

// The sound that waited in hand through the start, silence playing in its place, waited that
// much longer: the whole excess is offered, to be left out of its head before any of it is heard,
// as far as the device still holds what the server takes and some way ahead of it.
TEST(HeldSoundFollowerTest, TheStartsExcessIsOfferedWholeFromTheSoundThatWaitedInHand) {
    struct Case {
        double heldOverLeastMs;
        double delayOverMs;
        int blocksInHand;
        double excessMs;
    } cases[] = {{8, 3, 1, 3}, {8, 3, 4, 18}, {1, 3, 4, 16}, {-2, 3, 4, 13}, {8, 0, 4, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE("held " + std::to_string(c.heldOverLeastMs) + " ms over the least, delay over by " +
                     std::to_string(c.delayOverMs) + ", " + std::to_string(c.blocksInHand) + " blocks in hand");
        HeldSoundFollower follower = AtTheStart(LEAST_MS + c.heldOverLeastMs, SETTINGS.delayMs + c.delayOverMs);
        ASSERT_TRUE(follower.StartReadingTaken());
        EXPECT_NEAR(follower.ExcessMs(c.blocksInHand * BLOCK_MS, BLOCK_MS), c.excessMs, 1e-9);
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
    HeldForLong(follower, START_HELD_MS + SETTINGS.cutAboveMs + 10);
    follower.Cut(4);
    EXPECT_NEAR(follower.ExcessMs(BLOCK_MS, BLOCK_MS), SETTINGS.cutAboveMs + 6, 0.01);
}

}  // namespace
