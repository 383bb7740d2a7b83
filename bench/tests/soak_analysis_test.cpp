/*
 * Checks the analysis of long recordings, in which a steady tone carries a click each second. The
 * first tests damage a generated signal and expect gaps, jumps and steps in the clicks' delay at
 * known places. The rest concern two devices whose clocks run apart: Device simulates one and
 * notes down how many samples had come by when, RecordingClock turns such notes into a steady time
 * for each sample, and ClickDelaysOnClockMs and BreaksOfTheSpeakersAlone use two of these clocks
 * to compare the recordings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "soak_analysis.h"
#include "soak_signal.h"

namespace {

constexpr size_t kSecond = soak::RATE;

TEST(SoakAnalysisTest, TheSignalAsPlayedIsWholeWithAClickEachSecond) {
    soak::SoakFindings findings = soak::AnalyseRecording(soak::MakeSoakSignal(8));
    // Eight seconds hold seven clicks, at 1 to 7 s: there is none at the very start.
    ASSERT_EQ(findings.clicks.size(), 7u);
    for (size_t k = 0; k < findings.clicks.size(); ++k) EXPECT_EQ(findings.clicks[k], (k + 1) * kSecond);
    EXPECT_TRUE(findings.gapsAt.empty());
    EXPECT_TRUE(findings.jumpsAt.empty());
    EXPECT_TRUE(findings.delaySteps.empty());
    EXPECT_EQ(soak::DriftMs(findings.clickDelayMs), 0);
    EXPECT_EQ(findings.jumpThreshold, 64);
}

TEST(SoakAnalysisTest, TenMillisecondsDroppedAreAJumpThereAndADelayStepAtTheNextClick) {
    std::vector<int16_t> samples = soak::MakeSoakSignal(8);
    // Halfway between the clicks at 3 and 4 s, so the cut touches neither and the jump found is
    // one in the tone.
    size_t dropAt = 3 * kSecond + kSecond / 2;
    samples.erase(samples.begin() + static_cast<long>(dropAt), samples.begin() + static_cast<long>(dropAt + kSecond / 100));
    soak::SoakFindings findings = soak::AnalyseRecording(samples);
    ASSERT_EQ(findings.jumpsAt.size(), 1u);
    EXPECT_NEAR(findings.jumpsAt[0], 3.5, 0.001);
    EXPECT_TRUE(findings.gapsAt.empty());
    ASSERT_EQ(findings.delaySteps.size(), 1u);
    // With 10 ms gone, the click due at 4.0 s comes at 3.99 s. The step is seen only there, half a
    // second after the cut, because delays are known only at clicks.
    EXPECT_NEAR(findings.delaySteps[0].atSeconds, 3.99, 0.001);
    EXPECT_NEAR(findings.delaySteps[0].byMs, -10, 0.05);
    EXPECT_LT(soak::DriftMs(findings.clickDelayMs), -5);
}

TEST(SoakAnalysisTest, SilenceInTheToneIsAGap) {
    std::vector<int16_t> samples = soak::MakeSoakSignal(8);
    size_t silentAt = 5 * kSecond + kSecond / 2;
    // The 20 ms are overwritten, not removed, so the later clicks stay where they were and no
    // delay step may be found.
    std::fill(samples.begin() + static_cast<long>(silentAt), samples.begin() + static_cast<long>(silentAt + kSecond / 50), 0);
    soak::SoakFindings findings = soak::AnalyseRecording(samples);
    ASSERT_FALSE(findings.gapsAt.empty());
    EXPECT_NEAR(findings.gapsAt.front(), 5.5, 0.006);
    EXPECT_TRUE(findings.delaySteps.empty());
}

// A device that runs apart from the steady clock, heard by a recorder that gets its sound in
// lumps of 20 ms.
struct Device {
    // A fraction of the nominal rate: 2e-4 means 200 samples too many in each million.
    double rateApart;
    // When sample 0 was taken, on the steady clock.
    double startSeconds;

    double SamplesPerSecond() const { return kSecond * (1 + rateApart); }
    double SampleAt(double seconds) const { return (seconds - startSeconds) * SamplesPerSecond(); }
    std::vector<soak::RecordingNote> NotesEachSecond(double seconds) const {
        const double lump = SamplesPerSecond() / 50;
        std::vector<soak::RecordingNote> notes;
        // The step of 1.013 s is no whole number of 20 ms lumps, so the notes fall at changing
        // places within a lump and the rounding errors even out over a long run.
        for (double at = startSeconds + 0.37; at < startSeconds + seconds; at += 1.013) {
            // Counts only the lumps that are complete, so a note is behind the true sample by
            // anything from nothing to a whole lump.
            notes.push_back({at, std::floor(SampleAt(at) / lump) * lump});
        }
        return notes;
    }
};

TEST(RecordingClockTest, TenMinutesOfLumpyNotesGiveTheDevicesRateAndEachSamplesTime) {
    Device device{2e-4, 1000};
    soak::RecordingClock clock(device.NotesEachSecond(600));
    ASSERT_TRUE(clock.Fitted());
    EXPECT_NEAR(clock.SamplesPerSecond() / kSecond - 1, 2e-4, 1e-6);
    // The notes lag by half a lump on average, so the fitted clock puts each sample 10 ms too
    // late. The expected time includes this.
    for (double at : {1010.0, 1300.0, 1590.0}) EXPECT_NEAR(clock.TimeOf(device.SampleAt(at)), at + 0.010, 0.002);
}

// A rate needs a distance in time: one note gives none, and two notes at the same moment would
// mean dividing by zero.
TEST(RecordingClockTest, IsNotFittedWithoutTwoNotesAtDifferentTimes) {
    EXPECT_FALSE(soak::RecordingClock({}).Fitted());
    EXPECT_FALSE(soak::RecordingClock({{5, 100}}).Fitted());
    EXPECT_FALSE(soak::RecordingClock({{5, 100}, {5, 200}}).Fitted());
}

// Clicks played into the feed one of its seconds apart; each reaches the speakers after the
// delay given for its time.
struct ClickRun {
    Device feed{1.99e-4, 100};
    // Slower than the feed by 5e-6, which adds up to 3 ms over 600 s.
    Device speakers{1.94e-4, 100.2};
    double seconds = 600;

    template <typename Delay>
    std::vector<double> DelaysOnClock(Delay delayAt, size_t missingHeard = 0, size_t missingSent = 0) const {
        std::vector<size_t> sent;
        std::vector<size_t> heard;
        // Runs from 1 to 598 for 600 s. As there is no click 0, a missing number of 0 means that
        // none is left out.
        for (size_t k = 1; k + 1 < seconds; ++k) {
            // A second of the feed is slightly shorter than one of the steady clock, as its device
            // runs fast, so the click number is divided by its rate.
            double playedAt = feed.startSeconds + 0.5 + k / (1 + feed.rateApart);
            if (k != missingSent) sent.push_back(static_cast<size_t>(feed.SampleAt(playedAt)));
            if (k != missingHeard) heard.push_back(static_cast<size_t>(speakers.SampleAt(playedAt + delayAt(k))));
        }
        return soak::ClickDelaysOnClockMs(heard, soak::RecordingClock(speakers.NotesEachSecond(seconds)), sent,
                                          soak::RecordingClock(feed.NotesEachSecond(seconds)));
    }
};

TEST(ClickDelaysOnClockTest, DevicesRunningApartAreNoDriftWhileAGrowingDelayIs) {
    ClickRun run;
    // Counted in the speakers' own samples, the steady 30 ms would seem to fall by 3 ms.
    std::vector<double> steady = run.DelaysOnClock([](size_t) { return 0.030; });
    ASSERT_EQ(steady.size(), 598u);
    EXPECT_NEAR(soak::DriftMs(steady), 0, 0.1);
    // Both clocks are late by the same 10 ms on average, which cancels out in the difference. What
    // remains of the lumps is covered by the 2 ms.
    EXPECT_NEAR(steady[300], 30, 2);
    std::vector<double> growing = run.DelaysOnClock([](size_t k) { return 0.030 + 0.003 * k / 600; });
    // The first and last clicks are 597 apart, but the drift is expected over 589 of them: 2.945
    // ms.
    EXPECT_NEAR(soak::DriftMs(growing), 3 * 589.0 / 600, 0.1);
}

TEST(ClickDelaysOnClockTest, AClickMissingOnEitherSideLeavesTheOthersPairedWithTheirOwn) {
    ClickRun run;
    for (auto [missingHeard, missingSent] : {std::pair<size_t, size_t>{200, 0}, {0, 200}}) {
        std::vector<double> delays = run.DelaysOnClock([](size_t) { return 0.030; }, missingHeard, missingSent);
        EXPECT_EQ(delays.size(), 597u);
        // A click paired with a neighbour would show a delay about one second off, far outside the
        // 2 ms.
        for (double delay : delays) EXPECT_NEAR(delay, 30, 2);
    }
}

// A break in the speakers' recording at 300 s of the feed's device, against the microphone's
// recording with one break or none, 30 ms of delay between them on the steady clock.
TEST(BreaksOfTheSpeakersAloneTest, ABreakTheMicrophoneHasAtOnceOrOneDelayEarlierIsNotTheSpeakers) {
    ClickRun run;
    soak::RecordingClock heardClock(run.speakers.NotesEachSecond(run.seconds));
    soak::RecordingClock sentClock(run.feed.NotesEachSecond(run.seconds));
    const double breakAt = run.feed.startSeconds + 300;
    const double heard = run.speakers.SampleAt(breakAt) / kSecond;
    struct Case {
        const char* what;
        std::vector<double> microphoneApart;  // seconds from the speakers' break
        bool alone;
    };
    // The last two arguments of the call below are 30 ms of delay and 20 ms of tolerance. A
    // microphone break 15 ms after the speakers' is within 20 ms of the same moment and explains
    // it; one 40 ms after is too far from that moment and from the one 30 ms earlier.
    const Case cases[] = {
        {"no break in the microphone", {}, true},
        {"the same moment in both (the recording's)", {0}, false},
        {"one delay earlier (it came in with the sound)", {-0.030}, false},
        {"within the clocks' error of either", {0.015}, false},
        {"a second earlier", {-1}, true},
        {"after the speakers' break", {0.040}, true},
        {"elsewhere, and the same moment", {-100, 0}, false},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        std::vector<double> sent;
        // Each break is given in seconds of its own recording. The two counts differ for the same
        // moment, since the devices started 0.2 s apart and run at different rates, so they can be
        // compared only through the clocks.
        for (double apart : one.microphoneApart) sent.push_back(run.feed.SampleAt(breakAt + apart) / kSecond);
        std::vector<double> alone = soak::BreaksOfTheSpeakersAlone({heard}, heardClock, sent, sentClock, 30, 20);
        EXPECT_EQ(alone.size(), one.alone ? 1u : 0u);
    }
}

}  // namespace
