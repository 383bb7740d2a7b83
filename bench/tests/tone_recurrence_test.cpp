/*
 * Checks the recurrence on synthetic 16-bit tones, and the masking of frames on hand-written
 * spans. The first test bounds the largest remainder from above for an unbroken tone, and from
 * below for a tone with a gap and for a wrong frequency. The second pins down the edges of the
 * masked spans and how far back a remainder reaches.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "tone_recurrence.h"

namespace {

constexpr int kRate = 44100;

std::vector<int16_t> Tone(double hz, double amplitude, size_t count) {
    std::vector<int16_t> samples;
    for (size_t n = 0; n < count; ++n)
        samples.push_back(static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * static_cast<double>(n) / kRate))));
    return samples;
}

// Starts at the third sample, since each remainder needs the two before it; fewer than three
// samples give 0.
double LargestRemainder(const ToneRecurrence& tone, const std::vector<int16_t>& samples) {
    double largest = 0;
    for (size_t n = 2; n < samples.size(); ++n)
        largest = std::max(largest, tone.Remainder(samples[n], samples[n - 1], samples[n - 2]));
    return largest;
}

// The tones both benchmarks play, and their amplitudes.
TEST(ToneRecurrenceTest, AWholeToneLeavesOnlyRoundingAndASkipLeavesMuchMore) {
    for (auto [hz, amplitude] : {std::pair{1618.0, 3277.0}, std::pair{1511.3, 8000.0}}) {
        ToneRecurrence tone(hz, kRate);
        std::vector<int16_t> whole = Tone(hz, amplitude, 4410);
        EXPECT_LT(LargestRemainder(tone, whole), 2.5) << hz;
        // 10 ms lost, as a dropped device period would lose them.
        std::vector<int16_t> skipped(whole.begin(), whole.begin() + 2000);
        // Samples 2000 to 2440 are left out: 441 of them, which at 44100 Hz is 10 ms.
        skipped.insert(skipped.end(), whole.begin() + 2441, whole.end());
        EXPECT_GT(LargestRemainder(tone, skipped), amplitude / 10) << hz;
        // The same tone checked as another frequency is no whole tone.
        EXPECT_GT(LargestRemainder(ToneRecurrence(hz * 1.1, kRate), whole), amplitude / 200) << hz;
    }
}

TEST(ToneRecurrenceTest, MasksTheSpansClippedToTheFramesAndARemainderSeesTwoFramesBack) {
    // Span ends are exclusive and spans may overlap: {2, 4} and {3, 5} together mask frames 2, 3
    // and 4.
    std::vector<bool> masked = MaskedFrames(10, {{2, 4}, {3, 5}, {8, 20}});
    EXPECT_EQ(masked, (std::vector<bool>{false, false, true, true, true, false, false, false, true, true}));
    EXPECT_TRUE(RemainderMasked(masked, 6));
    // Frame 6 reaches back to the masked frame 4, but frame 7 only to frame 5.
    EXPECT_FALSE(RemainderMasked(masked, 7));
    EXPECT_TRUE(RemainderMasked(masked, 8));
    EXPECT_EQ(MaskedFrames(3, {{5, 9}}), std::vector<bool>(3, false));
}

}  // namespace
