#include "streaming/held_sound_follower.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gst/debug_category.h"

namespace {

// The change learned for good, each second, for a millisecond over at a proportional change
// of gain a millisecond: the pace that damps the loop critically. What the device holds moves
// 1000 ms a second for a step of 1 apart, so the loop's own pace is 1000 gain a second.
double LearningPerMsSecond(double gain) { return std::pow(1000 * gain / 2, 2) / 1000; }

}  // namespace

HeldSoundFollower::HeldSoundFollower(const RateFollowingSettings& settings) : settings_(settings) {}

void HeldSoundFollower::Restart() {
    sinceStartMs_ = 0;
    smoothedMs_ = 0;
    proportionalOverMs_ = 0;
    smoothedAgeMs_ = 0;
    readings_ = 0;
    settled_ = false;
    lastHeldMs_ = 0;
    lastDelayMs_ = 0;
    startReadingTaken_ = false;
    startCutDue_ = false;
    serverLeadMs_.reset();
    raisedMs_ = cleanMs_ = loweringMs_ = 0;
    ownMs_ = 0;
    inHandLine_.Clear();
    for (DriftLine& third : thirdLines_) third.Clear();
    ratioFitted_ = false;
    reachingStep_.reset();
    step_ = 1 + learnedChange_;
}

// The delay over where it settled, smoothed: from block to block as the readings of the delay
// have it, for they are steady, but over tens of seconds as the sound in hand has it (what the
// device holds and what waits for it), for only that counts the capture device's own clock (the
// delay reads its sound by its stamps).
double HeldSoundFollower::OverMs() const {
    return smoothedMs_ - (ageTrendMs_ + AgeLagMs() - settledAgeMs_) - settledMs_ - raisedMs_;
}

double HeldSoundFollower::BeyondBandMs(double overMs) const {
    return std::copysign(std::max(0.0, std::fabs(overMs) - settings_.steadyBandMs), overMs);
}

// A trend smoothed over ageTrendMs falls that long behind a wait that drifts at a steady pace
// (the stamps' drift): this much, by the pace its own steps have kept over a far longer time.
double HeldSoundFollower::AgeLagMs() const { return ageDriftPerMs_ * settings_.ageTrendMs; }

// A step at a time, after a clean stretch since the last change, at a steady pace: the change
// of rate that eases the delay down as fast as the target falls, so that nothing is learned of it.
double HeldSoundFollower::LowerDelay(double sinceMs) {
    cleanMs_ += sinceMs;
    if (loweringMs_ == 0 && raisedMs_ > 0 && cleanMs_ >= settings_.cleanStretchMs) {
        loweringMs_ = std::min(settings_.raiseStepMs, raisedMs_);
    }
    if (loweringMs_ == 0) return 0;
    double lowered = std::min(loweringMs_, settings_.lowerPerSecond * sinceMs / 1000);
    loweringMs_ -= lowered;
    raisedMs_ -= lowered;
    if (loweringMs_ <= 0) {
        loweringMs_ = 0;
        cleanMs_ = 0;
        GST_INFO("delay lowered to %.2f ms over where it settled", raisedMs_);
    }
    return lowered / sinceMs;
}

// A skip before the start settled is in the delay it settles at.
void HeldSoundFollower::RanShort(double skippedMs) {
    if (!settled_) {
        GST_INFO("the speakers ran short by %.2f ms as they started", skippedMs);
        return;
    }
    skipped_ = true;
    raisedMs_ += settings_.raiseStepMs - loweringMs_;
    loweringMs_ = 0;
    cleanMs_ = 0;
    GST_INFO("the speakers ran short by %.2f ms: delay raised to %.2f ms over where it settled", skippedMs,
             raisedMs_);
}

// The delay moves by hundredths of a millisecond from one block to the next. Where it jumps and
// the device did not skip, the capture device's stamps jumped (they are set again to its clock
// when they part from it, and move on past blocks let go before they came here): the sound's
// delay did not change, and what follows it is moved with it.
void HeldSoundFollower::TakeStampJump(double delayMs) {
    double jumpMs = delayMs - lastDelayMs_;
    if (!settled_ || skipped_ || std::fabs(jumpMs) <= settings_.stampJumpMs) return;
    smoothedMs_ += jumpMs;
    ageTrendMs_ += jumpMs;
    GST_DEBUG("the capture device's stamps moved by %.2f ms", -jumpMs);
}

// The devices' ratio may be hundreds of ppm from one, and what the device holds swings and
// wanders too much to tell it within seconds: across the start the line the sound in hand drifts
// along, had the rate stayed where it was, is fitted, and at its end its slope is the ratio.
void HeldSoundFollower::FollowStartDrift(double inHandMs, double sinceMs) {
    if (ratioFitted_) return;
    if (sinceStartMs_ < settings_.learningMs) {
        ownMs_ += sinceMs * (step_ - 1);
        double share = (sinceStartMs_ - settings_.settleAfterMs) / (settings_.learningMs - settings_.settleAfterMs);
        size_t third = std::min(thirdLines_.size() - 1, static_cast<size_t>(share * thirdLines_.size()));
        inHandLine_.Add(sinceStartMs_, inHandMs + ownMs_);
        thirdLines_[third].Add(sinceStartMs_, inHandMs + ownMs_);
        return;
    }
    ratioFitted_ = true;
    std::optional<double> ratio = StartRatio();
    if (!ratio) return;
    if (std::fabs(*ratio - learnedChange_) <= settings_.leastFitChange) return;
    learnedChange_ = std::clamp(*ratio, -settings_.mostChange, settings_.mostChange);
    reachingStep_ = 1 + learnedChange_;
    GST_INFO("the devices' ratio, from the start's drift: %.1f ppm", learnedChange_ * 1e6);
}

// The line's slope where each third of it drifts as the whole does. A step in the sound in hand
// (a block let go, or the device skipping ahead) tilts the line, and the third it falls in far
// more; the devices' own pace may change too, as a sound server's that mixes another client
// does. Then the middle of the thirds' slopes, which a single step cannot move.
std::optional<double> HeldSoundFollower::StartRatio() const {
    std::optional<double> ratio = inHandLine_.Slope(settings_.leastFitMs);
    if (!ratio) return std::nullopt;
    std::array<double, 3> slopes{};
    bool agree = true;
    for (size_t third = 0; third < thirdLines_.size(); ++third) {
        std::optional<double> slope = thirdLines_[third].Slope(settings_.leastFitMs / thirdLines_.size());
        if (!slope) return std::nullopt;
        slopes[third] = *slope;
        agree = agree && std::fabs(*slope - *ratio) <= settings_.fitAgreement;
    }
    if (agree) return ratio;
    std::sort(slopes.begin(), slopes.end());
    GST_INFO("the start's drift, %.1f ppm, was not steady: its thirds drifted by %.1f, %.1f and %.1f ppm",
             *ratio * 1e6, slopes[0] * 1e6, slopes[1] * 1e6, slopes[2] * 1e6);
    return slopes[1];
}

// While the device starts, and on to the ratio its start gave: the rate moves faster then, and
// takes what is held far from where it settled back faster.
bool HeldSoundFollower::Starting() const { return sinceStartMs_ < settings_.learningMs || reachingStep_; }

double HeldSoundFollower::Step(double heldMs, double delayMs, double sinceMs, double waitingMs) {
    sinceStartMs_ += sinceMs;
    if (sinceStartMs_ <= settings_.startMs) return step_;
    TakeStampJump(delayMs);
    skipped_ = false;
    lastHeldMs_ = heldMs;
    lastDelayMs_ = delayMs;
    if (!startReadingTaken_) startReadingTaken_ = startCutDue_ = true;
    // What the start did not cut by then stays, for a cut later would fall in steady sound.
    if (sinceStartMs_ > settings_.startCutByMs) startCutDue_ = false;
    // The mean of the readings so far, until there are a smoothing time's worth of them.
    readings_ += 1;
    double share = std::max(1 / readings_, std::min(1.0, sinceMs / settings_.smoothingMs));
    smoothedMs_ += share * (delayMs - smoothedMs_);
    // A full device takes sound only as fast as the server reads it, and what comes faster waits
    // ahead of it: the sound in hand is what it holds and what waits for it, and the block's wait
    // before it came is the rest of its delay.
    double ageMs = delayMs - heldMs - waitingMs;
    smoothedAgeMs_ += share * (ageMs - smoothedAgeMs_);
    // Until the start is over its readings are only averaged: what the device holds moves by
    // blocks between it and the capture device, and is no sign of the devices' ratio.
    if (sinceStartMs_ < settings_.settleAfterMs) return step_;
    if (!settled_) {
        settled_ = true;
        settledMs_ = smoothedMs_;
        ageTrendMs_ = settledAgeMs_ = smoothedAgeMs_;
        ageDriftPerMs_ = 0;
    }
    double trendStepMs = std::min(1.0, sinceMs / settings_.ageTrendMs) * (ageMs - ageTrendMs_);
    ageTrendMs_ += trendStepMs;
    ageDriftPerMs_ += std::min(1.0, sinceMs / settings_.ageDriftMs) * (trendStepMs / sinceMs - ageDriftPerMs_);
    double overMs = OverMs();
    FollowStartDrift(heldMs + waitingMs, sinceMs);
    // Once started, a pace that high tones do not hear: the change beyond the band is as much
    // gentler, or the loop would ask for changes faster than its pace and swing past.
    double outsideChangePerMs = Starting() ? settings_.outsideChangePerMs : settings_.steadyOutsideChangePerMs;
    double learned = learnedChange_ + (LearningPerMsSecond(settings_.changePerMs) * overMs +
                                       LearningPerMsSecond(outsideChangePerMs) * BeyondBandMs(overMs)) *
                                          sinceMs / 1000;
    // The proportional change follows what is over more slowly than the readings do: it moves
    // the rate at once, and what is held wanders by a millisecond over seconds.
    proportionalOverMs_ += std::min(1.0, sinceMs / settings_.proportionalSmoothingMs) * (overMs - proportionalOverMs_);
    double easing = LowerDelay(sinceMs);
    double change = settings_.changePerMs * proportionalOverMs_ +
                    outsideChangePerMs * BeyondBandMs(proportionalOverMs_) + learned + easing;
    // The rate moves only so fast: a change of pace within a few milliseconds bends the sound's
    // phase, which high tones hear first.
    double wanted = 1 + std::clamp(change, -settings_.mostChange, settings_.mostChange);
    double mostMove = (Starting() ? settings_.mostChangePerSecond : settings_.steadyChangePerSecond) * sinceMs / 1000;
    // On the way to the ratio the start gave, the rate goes there alone: what the device holds
    // over or under where it settled is made up after, at the steady pace.
    if (reachingStep_) wanted = *reachingStep_;
    // While the change is held back, by its bound or its pace, the ratio is not learned further
    // that way, or it would overshoot; learning the other way takes it back.
    bool heldBack = std::fabs(change) > settings_.mostChange || std::fabs(wanted - step_) > mostMove;
    if (!heldBack || (learned - learnedChange_) * (wanted - step_) < 0) learnedChange_ = learned;
    step_ += std::clamp(wanted - step_, -mostMove, mostMove);
    if (reachingStep_ && step_ == *reachingStep_) reachingStep_.reset();
    return step_;
}

// Sound held back ahead of the block that just came waits that much longer, and the device
// will hold it. Later, by the smoothed reading: a single reading swings by 5 ms and wanders by
// as much again, and cuts by it took out what the device did not hold.
double HeldSoundFollower::ExcessMs(double inHandMs, double blockMs) const {
    if (startCutDue_) {
        double overMs = std::min(lastDelayMs_ - settings_.delayMs, lastHeldMs_ - LeastHeldMs());
        return std::max(0.0, inHandMs - blockMs + overMs);
    }
    double excess = settled_ ? OverMs() : 0;
    return excess > settings_.cutAboveMs ? excess : 0;
}

void HeldSoundFollower::ServerRead(double leadMs) {
    serverLeadMs_ = std::max(serverLeadMs_.value_or(leadMs), leadMs);
}

// Until the server has reported, what it takes is not known, and nothing is cut.
double HeldSoundFollower::LeastHeldMs() const {
    return serverLeadMs_ ? std::max(settings_.leastHeldMs, *serverLeadMs_ + settings_.leastAheadMs)
                         : std::numeric_limits<double>::infinity();
}

// The smoothed reading loses what went, or it would go on easing the rate for it. The start
// leaves out its excess once, before the readings settle: what is over counts from there.
void HeldSoundFollower::Cut(double cutMs) {
    smoothedMs_ -= cutMs;
    if (settled_) proportionalOverMs_ -= cutMs;
    startCutDue_ = false;
}
