/*
 * Finds clicks in a recording by level, then looks for breaks in the tone between them.
 * AnalyseRecording locates the clicks first, since they bound the stretch examined and are masked
 * out of it; jumps are then found sample by sample and gaps block by block. The remaining
 * functions compare two such results, turning sample positions into times through each recording's
 * clock before subtracting, because the two may run at different rates.
 */
#include "soak_analysis.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "soak_signal.h"
#include "tone_recurrence.h"

namespace soak {

namespace {

// Lies between the tone's amplitude of 8000 and the click's 30000, so the tone alone does not
// reach it.
const int CLICK_THRESHOLD = 20000;
// A dropped or repeated sample moves the tone's phase by 2 pi f / rate, which breaks the
// sine's recurrence by up to the amplitude times that (some 1700 here) on the samples that
// follow. The threshold sits well above what the tone strays where nothing broke, and never
// below a floor for a tone that arrives as clean as it left.
const double JUMP_FLOOR = 64;
// With a residual of 20 the threshold is 200; with one of 5 it would be 50, so the floor of 64
// holds.
const double JUMP_OVER_NOISE = 10;
// 220 samples, as the division drops the half.
const size_t GAP_BLOCK = RATE / 200;
// Half the RMS of the whole tone: 8000 / sqrt(2) is about 5657, so a block under about 2828 counts
// as a gap.
const double GAP_RMS = TONE_AMPLITUDE / std::sqrt(2.0) / 2;
// The resampler's ringing around a click is left out of the tone checks.
const size_t MASK_BEFORE = RATE * 3 / 1000;
const size_t MASK_AFTER = RATE * 6 / 1000;

std::vector<size_t> FindClicks(const std::vector<int16_t>& samples) {
    std::vector<size_t> clicks;
    for (size_t index = 0; index < samples.size(); ++index) {
        if (samples[index] >= CLICK_THRESHOLD) {
            clicks.push_back(index);
            // Skips half a second so that the other loud samples of this click are not taken for
            // new ones, while the next click, a second on, is still found.
            index += RATE / 2;
        }
    }
    return clicks;
}

std::vector<bool> ClickMask(size_t size, const std::vector<size_t>& clicks) {
    std::vector<FrameSpan> spans;
    // The start is held at 0 because an unsigned subtraction would wrap for a click in the first
    // 132 samples.
    for (size_t click : clicks) spans.push_back({click > MASK_BEFORE ? click - MASK_BEFORE : 0, click + MASK_AFTER});
    return MaskedFrames(size, spans);
}

double Seconds(size_t index) { return static_cast<double>(index) / RATE; }

// Reads the two samples before index, so index must be at least 2; both callers start their loops
// there or later.
double Residual(const std::vector<int16_t>& samples, size_t index) {
    static const ToneRecurrence tone(TONE_FREQUENCY, RATE);
    return tone.Remainder(samples[index], samples[index - 1], samples[index - 2]);
}

// The 99.9th percentile of the tone's residual, from every seventh sample.
double NoiseResidual(const std::vector<int16_t>& samples, const std::vector<bool>& masked, size_t begin,
                     size_t end) {
    std::vector<float> residuals;
    for (size_t index = std::max<size_t>(begin, 2); index < end; index += 7) {
        if (!RemainderMasked(masked, index)) residuals.push_back(static_cast<float>(Residual(samples, index)));
    }
    if (residuals.empty()) return 0;
    // The position is below the size for any list that is not empty: 10000 residuals give 9990,
    // and a single one gives 0.
    auto percentile = residuals.begin() + static_cast<long>(residuals.size() * 999 / 1000);
    std::nth_element(residuals.begin(), percentile, residuals.end());
    return *percentile;
}

void FindJumps(const std::vector<int16_t>& samples, const std::vector<bool>& masked, size_t begin, size_t end,
               SoakFindings* findings) {
    findings->noiseResidual = NoiseResidual(samples, masked, begin, end);
    findings->jumpThreshold = std::max(JUMP_FLOOR, JUMP_OVER_NOISE * findings->noiseResidual);
    for (size_t index = std::max<size_t>(begin, 2); index < end; ++index) {
        if (RemainderMasked(masked, index) || Residual(samples, index) <= findings->jumpThreshold) continue;
        findings->jumpsAt.push_back(Seconds(index));
        // One break disturbs several samples in a row; skipping 10 ms counts it once.
        index += RATE / 100;
    }
}

void FindGaps(const std::vector<int16_t>& samples, const std::vector<bool>& masked, size_t begin, size_t end,
              SoakFindings* findings) {
    for (size_t block = begin; block + GAP_BLOCK <= end; block += GAP_BLOCK) {
        // Testing the two ends is enough: a masked span of some 396 samples is longer than a block
        // of 220, so it cannot lie wholly inside one.
        if (masked[block] || masked[block + GAP_BLOCK - 1]) continue;
        double power = 0;
        for (size_t index = block; index < block + GAP_BLOCK; ++index) power += double(samples[index]) * samples[index];
        if (std::sqrt(power / GAP_BLOCK) < GAP_RMS) findings->gapsAt.push_back(Seconds(block));
    }
}

}  // namespace

SoakFindings AnalyseRecording(const std::vector<int16_t>& samples) {
    SoakFindings findings;
    findings.clicks = FindClicks(samples);
    // One click gives no spacing to measure, so the findings go back with the clicks alone and no
    // search for breaks.
    if (findings.clicks.size() < 2) return findings;
    for (size_t click : findings.clicks) {
        double spacing = static_cast<double>(click - findings.clicks.front());
        // Rounding to the nearest second keeps a missing click from shifting those after it. A
        // click 88641 samples after the first is 2 seconds and 441 samples on, so its delay is 10
        // ms.
        double seconds = std::round(spacing / RATE);
        findings.clickDelayMs.push_back((spacing - seconds * RATE) * 1000.0 / RATE);
        size_t count = findings.clickDelayMs.size();
        double step = count > 1 ? findings.clickDelayMs[count - 1] - findings.clickDelayMs[count - 2] : 0;
        if (std::fabs(step) > 1) findings.delaySteps.push_back({Seconds(click), step});
    }
    // From just after the first click's tone began to the end of the last second played.
    size_t begin = findings.clicks.front() > RATE / 2 ? findings.clicks.front() - RATE / 2 : 0;
    size_t end = std::min(samples.size(), findings.clicks.back() + RATE / 2);
    std::vector<bool> masked = ClickMask(samples.size(), findings.clicks);
    FindJumps(samples, masked, begin, end, &findings);
    FindGaps(samples, masked, begin, end, &findings);
    return findings;
}

std::vector<double> ClickDelaysOnClockMs(const std::vector<size_t>& heardClicks, const RecordingClock& heardClock,
                                         const std::vector<size_t>& sentClicks, const RecordingClock& sentClock) {
    std::vector<double> sentAt;
    for (size_t click : sentClicks) sentAt.push_back(sentClock.TimeOf(static_cast<double>(click)));
    std::vector<double> delays;
    for (size_t click : heardClicks) {
        double heardAt = heardClock.TimeOf(static_cast<double>(click));
        // Compares distances from heardAt, so the minimum is the nearest click sent; with none
        // sent the result is end(), tested before it is read.
        auto nearest = std::min_element(sentAt.begin(), sentAt.end(), [heardAt](double one, double other) {
            return std::fabs(heardAt - one) < std::fabs(heardAt - other);
        });
        if (nearest != sentAt.end() && std::fabs(heardAt - *nearest) < 0.5) delays.push_back((heardAt - *nearest) * 1000);
    }
    return delays;
}

std::vector<double> BreaksOfTheSpeakersAlone(const std::vector<double>& heardBreaks, const RecordingClock& heardClock,
                                             const std::vector<double>& sentBreaks, const RecordingClock& sentClock,
                                             double delayMs, double withinMs) {
    std::vector<double> alone;
    for (double heard : heardBreaks) {
        double heardAt = heardClock.TimeOf(heard * RATE);
        bool shared = std::any_of(sentBreaks.begin(), sentBreaks.end(), [&](double sent) {
            double apartMs = (heardAt - sentClock.TimeOf(sent * RATE)) * 1000;
            // With a delay of 30 ms and an error of 20 ms, a break sent from 50 ms before to 20 ms
            // after the one heard is shared.
            return apartMs >= -withinMs && apartMs <= delayMs + withinMs;
        });
        if (!shared) alone.push_back(heard);
    }
    return alone;
}

double DriftMs(const std::vector<double>& delaysMs) {
    // At most half the list, so that the two means never share a delay: 14 delays compare 7 with
    // 7, and a single one yields 0.
    size_t span = std::min<size_t>(10, delaysMs.size() / 2);
    if (span == 0) return 0;
    double first = std::accumulate(delaysMs.begin(), delaysMs.begin() + static_cast<long>(span), 0.0) / span;
    double last = std::accumulate(delaysMs.end() - static_cast<long>(span), delaysMs.end(), 0.0) / span;
    return last - first;
}

}  // namespace soak
