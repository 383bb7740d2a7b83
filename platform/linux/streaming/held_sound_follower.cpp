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
    smoothedAgeMs_ = 0;
    readings_ = 0;
    settled_ = false;
    lastHeldMs_ = 0;
    lastDelayMs_ = 0;
    startReadingTaken_ = false;
    startCutDue_ = false;
    serverLeadMs_.reset();
    raisedMs_ = cleanMs_ = loweringMs_ = 0;
    step_ = 1 + learnedChange_;
}

// The delay over where it settled, smoothed: from block to block as the readings of the delay
// have it, for they are steady, but over tens of seconds as the sound in hand has it (what the
// device holds and what waits for it), for only that counts the capture device's own clock (the
// delay reads its sound by its stamps).
double HeldSoundFollower::OverMs() const {
    return smoothedMs_ - (ageTrendMs_ + AgeLagMs() - settledAgeMs_) - settledMs_ - raisedMs_;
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
    double beyondMs = std::copysign(std::max(0.0, std::fabs(overMs) - settings_.steadyBandMs), overMs);
    double learned = learnedChange_ + (LearningPerMsSecond(settings_.changePerMs) * overMs +
                                       LearningPerMsSecond(settings_.outsideChangePerMs) * beyondMs) *
                                          sinceMs / 1000;
    double easing = LowerDelay(sinceMs);
    double change = settings_.changePerMs * overMs + settings_.outsideChangePerMs * beyondMs + learned + easing;
    // The rate moves only so fast: a change of pace within a few milliseconds bends the sound's
    // phase, which high tones hear first.
    double wanted = 1 + std::clamp(change, -settings_.mostChange, settings_.mostChange);
    double mostMove = settings_.mostChangePerSecond * sinceMs / 1000;
    // While the change is held back, by its bound or its pace, the ratio is not learned further,
    // or it would overshoot.
    if (std::fabs(change) <= settings_.mostChange && std::fabs(wanted - step_) <= mostMove) learnedChange_ = learned;
    step_ += std::clamp(wanted - step_, -mostMove, mostMove);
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
// leaves out its excess once.
void HeldSoundFollower::Cut(double cutMs) {
    smoothedMs_ -= cutMs;
    startCutDue_ = false;
}
