/*
 * Checks how clicks heard are paired with the clicks played after them. PairClicks gets two lists
 * of times in seconds and gives an optional delay for each click that was due, plus a count of
 * played clicks that belong to none. The played list is built from kHeard by shifting it, then
 * dropping, repeating, drifting or cutting entries, so the right delay of each click is known
 * beforehand.
 */
#include <gtest/gtest.h>

#include "click_matching.h"

namespace {

// Irregular gaps between 0.25 and 0.45 s, as the click track has them.
const std::vector<double> kHeard = {1.00, 1.31, 1.57, 1.99, 2.27, 2.70, 2.96, 3.35, 3.62, 4.05, 4.33, 4.61};

std::vector<double> Delayed(const std::vector<double>& times, double delay) {
    std::vector<double> out;
    for (double time : times) out.push_back(time + delay);
    return out;
}

// The end at 10 s lies well past the latest copy made here, 4.61 + 2.2 = 6.81 s, so no click goes
// uncounted for being due too late unless a test lowers it.
MatchLimits Limits() {
    MatchLimits limits;
    limits.recordingEnd = 10;
    return limits;
}

// At 2.2 s of delay several later clicks are heard before the first copy arrives, so pairing each
// click with the next one played would be wrong. Only the irregular gaps tell the delays apart.
TEST(ClickPairingTest, FindsTheDelayWhetherShorterOrLongerThanTheGapsBetweenClicks) {
    for (double delay : {0.0, 0.0052, 0.19, 0.31, 1.0, 2.2}) {
        ClickPairing pairing = PairClicks(kHeard, Delayed(kHeard, delay), Limits());
        ASSERT_EQ(pairing.delays.size(), kHeard.size()) << delay;
        EXPECT_EQ(pairing.Lost(), 0) << delay;
        EXPECT_EQ(pairing.extra, 0) << delay;
        for (double found : pairing.Delays()) EXPECT_NEAR(found, delay, 1e-9) << delay;
    }
}

TEST(ClickPairingTest, ALostClickIsNotPairedWithItsNeighbour) {
    std::vector<double> played = Delayed(kHeard, 0.3);
    // Drops the copy of the click at 2.27 s. The next one played is at 3.00 s, and pairing it with
    // that click would give 0.73 s in place of a loss.
    played.erase(played.begin() + 4);
    ClickPairing pairing = PairClicks(kHeard, played, Limits());
    EXPECT_EQ(pairing.Lost(), 1);
    EXPECT_FALSE(pairing.delays[4]);
    EXPECT_EQ(pairing.extra, 0);
    for (double found : pairing.Delays()) EXPECT_NEAR(found, 0.3, 1e-9);
}

TEST(ClickPairingTest, ARepeatedStretchShowsAsAnExtraClickAndALaterDelay) {
    std::vector<double> played = Delayed(kHeard, 0.005);
    // 20 ms played twice after the sixth click: that click is heard again, the rest later.
    played.insert(played.begin() + 6, played[5] + 0.02);
    // Entry 6 is the repeat itself, at 2.725 s, so the shift begins at entry 7: the copy of the
    // click at 2.96 s moves from 2.965 to 2.985 s, a delay of 0.025 s.
    for (size_t i = 7; i < played.size(); ++i) played[i] += 0.02;
    ClickPairing pairing = PairClicks(kHeard, played, Limits());
    EXPECT_EQ(pairing.Lost(), 0);
    EXPECT_EQ(pairing.extra, 1);
    EXPECT_NEAR(*pairing.delays[4], 0.005, 1e-9);
    EXPECT_NEAR(*pairing.delays[6], 0.025, 1e-9);
}

TEST(ClickPairingTest, FollowsASlowDrift) {
    std::vector<double> played;
    // 3 ms more at each click: 33 ms from the first to the last, far more than clicks in
    // line may differ.
    for (size_t i = 0; i < kHeard.size(); ++i) played.push_back(kHeard[i] + 0.006 + 0.003 * static_cast<double>(i));
    ClickPairing pairing = PairClicks(kHeard, played, Limits());
    EXPECT_EQ(pairing.Lost(), 0);
    ASSERT_TRUE(pairing.delays.front() && pairing.delays.back());
    EXPECT_NEAR(*pairing.delays.front(), 0.006, 1e-9);
    EXPECT_NEAR(*pairing.delays.back(), 0.006 + 0.003 * 11, 1e-9);
}

TEST(ClickPairingTest, NothingPlayedLosesEveryClickAndAFewStrayClicksAgreeOnNothing) {
    EXPECT_EQ(PairClicks(kHeard, {}, Limits()).Lost(), static_cast<int>(kHeard.size()));
    ClickPairing stray = PairClicks(kHeard, {1.5, 3.9}, Limits());
    EXPECT_EQ(stray.Lost(), static_cast<int>(kHeard.size()));
    EXPECT_EQ(stray.extra, 2);
}

TEST(ClickPairingTest, ClicksDueAfterTheRecordingEndsAreNotCounted) {
    MatchLimits limits = Limits();
    limits.recordingEnd = 3.0;
    std::vector<double> played;
    for (double time : Delayed(kHeard, 0.2))
        if (time < limits.recordingEnd) played.push_back(time);
    // Six copies are played, the last at 2.90 s, yet only five clicks are due. The sixth copy must
    // not be counted as extra either.
    ClickPairing pairing = PairClicks(kHeard, played, limits);
    // Due: the five whose copy, with the follower's tolerance, lands before the end.
    EXPECT_EQ(pairing.delays.size(), 5u);
    EXPECT_EQ(pairing.Lost(), 0);
    EXPECT_EQ(pairing.extra, 0);
}

}  // namespace
