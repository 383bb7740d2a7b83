/*
 * Checks the sine fit and the tone analysis against synthetic signals whose noise, pitch, level
 * and start are known in advance. The helpers build mono signals and interleave them as microphone
 * and speakers, the order the analysis reads them in. Expected values follow from how each signal
 * was made, so changing a signal means working out its expectations again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "click_track.h"
#include "fidelity_analysis.h"
#include "sine_fit.h"
#include "tone_track.h"

namespace {

// The phase of 0.3 and the offset of 7 keep the fit from relying on a sine that starts at zero or
// is centred on it. `noise` is the standard deviation, and the fixed seed repeats the same samples
// on each run.
std::vector<double> NoisySine(double hz, int rate, double amplitude, double noise, size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    std::normal_distribution<double> gauss(0, noise);
    std::vector<double> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = amplitude * std::sin(2 * M_PI * hz / rate * static_cast<double>(i) + 0.3) + 7 + gauss(generator);
    return samples;
}

// A tone at a pitch and level of its own from `from` seconds, silent before.
std::vector<int16_t> Tone(double hz, int rate, double level, double from, double seconds) {
    // The sine's phase counts from the end of the silence, so the tone begins at a zero crossing.
    // With `from` 0.4 at 48000 Hz, 19200 zeros come first.
    std::vector<int16_t> samples(static_cast<size_t>(from * rate), 0);
    for (size_t i = 0; i < static_cast<size_t>(seconds * rate); ++i)
        samples.push_back(static_cast<int16_t>(std::lround(level * kFullScale * std::sin(2 * M_PI * hz / rate * static_cast<double>(i)))));
    return samples;
}

// The microphone sets the length: shorter speakers are filled up with zeros, longer ones are cut.
PcmAudio TwoChannels(const std::vector<int16_t>& microphone, const std::vector<int16_t>& speakers, int rate) {
    PcmAudio audio{rate, 2, {}};
    for (size_t i = 0; i < microphone.size(); ++i) {
        audio.samples.push_back(microphone[i]);
        audio.samples.push_back(i < speakers.size() ? speakers[i] : 0);
    }
    return audio;
}

struct NoiseCase {
    double hz;
    int rate;
    double sinadDb;
};

TEST(SineFitTest, ASineWithKnownNoiseGivesItsSinadAmplitudeAndFrequency) {
    const NoiseCase cases[] = {{1000, 48000, 30}, {5000, 48000, 60}, {12000, 48000, 75}, {17000, 48000, 90},
                               {15000, 44100, 60}, {1000, 44100, 92}};
    unsigned seed = 1;
    for (const NoiseCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.hz) + " Hz at " + std::to_string(c.rate) + ", " + std::to_string(c.sinadDb) + " dB");
        double amplitude = 16422;
        // SINAD compares RMS values, hence the division by the square root of 2. For 30 dB, 16422
        // / 1.414 = 11612, and 11612 / 31.6 gives a noise of about 367.
        double noise = amplitude / std::sqrt(2) / std::pow(10, c.sinadDb / 20);
        size_t count = static_cast<size_t>(0.05 * c.rate);
        // The guess is off by 0.3 %, as a tool's pitch may be.
        double guess = 2 * M_PI * c.hz * 1.003 / c.rate;
        std::vector<double> samples = NoisySine(c.hz, c.rate, amplitude, noise, count, seed++);
        SineFit fit = FitSine(samples.data(), count, guess, 0.005);
        EXPECT_NEAR(fit.SinadDb(), c.sinadDb, 0.5);
        EXPECT_NEAR(fit.amplitude / amplitude, 1, 1e-3);
        // The frequency must come out 300 times closer than the guess: for 1000 Hz the guess is
        // 1003 Hz and the fit may miss by 0.01 Hz.
        EXPECT_NEAR(fit.omega * c.rate / (2 * M_PI) / c.hz, 1, 1e-5);
    }
}

TEST(SineFitTest, ASixteenBitToneAtMinusSixDecibelsSitsAtTheQuantisationFloor) {
    // Ideal 16-bit quantisation leaves about 98 dB under a full-scale sine. The level 0.5012 is 6
    // dB lower, which gives the 92 dB expected here.
    PcmAudio audio{48000, 1, Tone(1000, 48000, 0.5012, 0, 0.2)};
    for (const ToneWindow& window : MeasureWindows(audio, 0, 0, 0.2, 1000)) EXPECT_NEAR(window.sinadDb, 92, 1.5);
}

TEST(AnalyseTonesTest, MeasuresEachTonesPitchAndLevelAgainstTheMicrophone) {
    ToneTrackShape shape;
    shape.toneSeconds = 2.5;
    shape.tonesHz = {1000, 12000};
    std::vector<int16_t> microphone(static_cast<size_t>(0.2 * shape.rate), 0);
    std::vector<int16_t> track = MakeToneTrack(shape);
    microphone.insert(microphone.end(), track.begin(), track.end());
    // The speakers: 5 ms later, 20 ppm high and 0.5 dB low, each tone in the same place.
    std::vector<int16_t> speakers(static_cast<size_t>(0.205 * shape.rate), 0);
    // Half a decibel down is a factor of 10^(-0.025), about 0.944.
    double level = shape.level * std::pow(10, -0.5 / 20);
    for (double hz : shape.tonesHz) {
        // 20 ppm makes 1000 Hz into 1000.02 Hz. The gap is passed as the silence before the tone,
        // so each tone keeps its place in the track.
        std::vector<int16_t> tone = Tone(hz * (1 + 20e-6), shape.rate, level, shape.gapSeconds, shape.toneSeconds);
        speakers.insert(speakers.end(), tone.begin(), tone.end());
    }
    SteadyInput input;
    input.track = shape;
    input.toolStart = 0.1;
    std::vector<ToneFigures> tones = AnalyseTones(TwoChannels(microphone, speakers, shape.rate), input);
    ASSERT_EQ(tones.size(), 2u);
    for (const ToneFigures& tone : tones) {
        SCOPED_TRACE(tone.hz);
        // These are optionals, so they are checked before the lines below dereference them.
        ASSERT_TRUE(tone.sinadDb && tone.levelDb && tone.pitchPpm);
        EXPECT_GT(tone.sinadDb->min, 85);
        EXPECT_NEAR(tone.levelDb->median, -0.5, 0.01);
        EXPECT_NEAR(tone.pitchPpm->min, 20, 0.5);
        EXPECT_NEAR(tone.pitchPpm->max, 20, 0.5);
    }
    // 2.5 s of each tone less the settling: whole 50 ms windows only.
    EXPECT_GE(tones[0].windows.size(), 45u);
    // Only the windows from 2 s after the start count for the first tone's pitch.
    EXPECT_LT(tones[0].windows.front().seconds, input.toolStart + kPitchAfterStart);
}

// Tones after a lead of silence are found where they begin, the lead counted in the track's length.
TEST(AnalyseTonesTest, FindsTheTonesAfterALeadOfSilence) {
    ToneTrackShape shape;
    shape.toneSeconds = 1;
    shape.tonesHz = {1000, 5000};
    shape.leadSeconds = 3;
    std::vector<int16_t> track = MakeToneTrack(shape);
    // Guards the length formula against the samples really made, with the 3 s lead in both.
    EXPECT_EQ(track.size(), static_cast<size_t>(std::llround(ToneTrackSeconds(shape) * shape.rate)));
    SteadyInput input;
    input.track = shape;
    std::vector<ToneFigures> tones = AnalyseTones(TwoChannels(track, track, shape.rate), input);
    ASSERT_EQ(tones.size(), 2u);
    for (const ToneFigures& tone : tones) {
        SCOPED_TRACE(tone.hz);
        // Stops the test before front() is called on an empty list.
        ASSERT_FALSE(tone.windows.empty());
        EXPECT_GT(tone.windows.front().seconds, shape.leadSeconds);
        ASSERT_TRUE(tone.sinadDb);
        EXPECT_GT(tone.sinadDb->min, 85);
    }
}

TEST(AnalyseTonesTest, AToneThatNeverReachesTheSpeakersHasNoWindows) {
    ToneTrackShape shape;
    shape.toneSeconds = 1;
    shape.tonesHz = {1000, 5000};
    std::vector<int16_t> microphone(static_cast<size_t>(0.2 * shape.rate), 0);
    std::vector<int16_t> track = MakeToneTrack(shape);
    microphone.insert(microphone.end(), track.begin(), track.end());
    std::vector<int16_t> speakers = microphone;
    // The speakers fall silent 1.3 s into the track, so the first tone has sounded and the second
    // never does.
    std::fill(speakers.begin() + static_cast<long>((0.2 + 1.3) * shape.rate), speakers.end(), 0);
    SteadyInput input;
    input.track = shape;
    std::vector<ToneFigures> tones = AnalyseTones(TwoChannels(microphone, speakers, shape.rate), input);
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_FALSE(tones[0].windows.empty());
    EXPECT_TRUE(tones[1].windows.empty());
    // A tone without windows has no SINAD at all, rather than a value of zero.
    EXPECT_FALSE(tones[1].sinadDb);
}

TEST(AnalyseStartTest, FindsTheFirstSoundAndASpliceButNotACleanStart) {
    const int rate = 48000;
    std::vector<int16_t> microphone = Tone(1000, rate, 0.5012, 0, 1.5);
    // The speakers begin at 0.4 s and the start is given as 0.1 s, so the first sound is due after
    // 0.3 s. The 1.1 s that follow hold 22 windows of 50 ms, of which at least 20 must be
    // measured.
    std::vector<int16_t> clean = Tone(1000, rate, 0.5012, 0.4, 1.1);
    StartFigures figures = AnalyseStart(TwoChannels(microphone, clean, rate), 0.1, 1.5, 1000, 0.5012);
    EXPECT_TRUE(figures.toneBefore);
    ASSERT_TRUE(figures.firstSound);
    EXPECT_NEAR(*figures.firstSound, 0.3, 0.001);
    EXPECT_GE(figures.windows, 20u);
    EXPECT_EQ(figures.below, 0u);
    EXPECT_GT(*figures.worstSinadDb, 85);

    // 37 samples skipped 0.6 s after the first sound, as a cut at the start may do.
    std::vector<int16_t> spliced = clean;
    // A 1000 Hz cycle is 48 samples long, so leaving out 37 makes the phase jump by about three
    // quarters of a cycle. A whole cycle would leave no trace. The jump must spoil a single
    // window.
    spliced.erase(spliced.begin() + static_cast<long>(1.0 * rate), spliced.begin() + static_cast<long>(1.0 * rate) + 37);
    figures = AnalyseStart(TwoChannels(microphone, spliced, rate), 0.1, 1.5, 1000, 0.5012);
    EXPECT_EQ(figures.below, 1u);
    EXPECT_LT(*figures.worstSinadDb, 40);

    // The speakers' last sound put ahead of the stop by the recording's clock is the stop, not
    // a gap.
    std::vector<int16_t> endsEarly = clean;
    // The sound ends at 1.4453 s and the stop is given as 1.46 s, so the last 14.7 ms are silent
    // yet must not count as a bad window.
    std::fill(endsEarly.begin() + static_cast<long>(1.4453 * rate), endsEarly.end(), 0);
    figures = AnalyseStart(TwoChannels(microphone, endsEarly, rate), 0.1, 1.46, 1000, 0.5012);
    EXPECT_EQ(figures.below, 0u);

    // Here the microphone's tone begins at 0.2 s, after the start at 0.1 s, so there was no tone
    // before it.
    std::vector<int16_t> lateMicrophone = Tone(1000, rate, 0.5012, 0.2, 1.3);
    EXPECT_FALSE(AnalyseStart(TwoChannels(lateMicrophone, clean, rate), 0.1, 1.5, 1000, 0.5012).toneBefore);
}

}  // namespace
