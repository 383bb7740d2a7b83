#include "streaming/held_sound_follower.h"

#include <algorithm>
#include <cmath>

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
    readings_ = 0;
    settled_ = false;
    startDelayTaken_ = false;
    startExcessMs_ = 0;
    step_ = 1 + learnedChange_;
}

double HeldSoundFollower::Step(double heldMs, double delayMs, double sinceMs) {
    sinceStartMs_ += sinceMs;
    if (sinceStartMs_ <= settings_.startMs) return step_;
    if (!startDelayTaken_) {
        startDelayTaken_ = true;
        startExcessMs_ = std::max(0.0, std::min(delayMs - settings_.delayMs, heldMs - settings_.leastHeldMs));
    }
    // The mean of the readings so far, until there are a smoothing time's worth of them.
    readings_ += 1;
    double share = std::max(1 / readings_, std::min(1.0, sinceMs / settings_.smoothingMs));
    smoothedMs_ += share * (heldMs - smoothedMs_);
    // Until the start is over its readings are only averaged: what the device holds moves by
    // blocks between it and the capture device, and is no sign of the devices' ratio.
    if (sinceStartMs_ < settings_.settleAfterMs) return step_;
    if (!settled_) {
        settled_ = true;
        settledMs_ = smoothedMs_;
    }
    double overMs = smoothedMs_ - settledMs_;
    double beyondMs = std::copysign(std::max(0.0, std::fabs(overMs) - settings_.steadyBandMs), overMs);
    double learned = learnedChange_ + (LearningPerMsSecond(settings_.changePerMs) * overMs +
                                       LearningPerMsSecond(settings_.outsideChangePerMs) * beyondMs) *
                                          sinceMs / 1000;
    double change = settings_.changePerMs * overMs + settings_.outsideChangePerMs * beyondMs + learned;
    // While the change is at its bound the ratio is not learned further, or it would overshoot.
    if (std::fabs(change) <= settings_.mostChange) learnedChange_ = learned;
    step_ = 1 + std::clamp(change, -settings_.mostChange, settings_.mostChange);
    return step_;
}

// By the smoothed reading: a single reading swings by 5 ms and wanders by as much again, and
// cuts by it took out what the device did not hold.
double HeldSoundFollower::ExcessMs() const {
    double excess = settled_ ? smoothedMs_ - settledMs_ : 0;
    return std::max(startExcessMs_, excess > settings_.cutAboveMs ? excess : 0);
}

// The smoothed reading loses what went, or it would go on easing the rate for it. The start's
// excess is offered for one cut: what a block cannot take stays, for cuts block after block,
// early in the sound, break it up.
void HeldSoundFollower::Cut(double cutMs) {
    smoothedMs_ -= cutMs;
    startExcessMs_ = 0;
}
