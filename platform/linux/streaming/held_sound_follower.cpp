#include "streaming/held_sound_follower.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
    lastHeldMs_ = 0;
    lastDelayMs_ = 0;
    startReadingTaken_ = false;
    startCutDue_ = false;
    holdingBack_ = false;
    serverLeadMs_.reset();
    step_ = 1 + learnedChange_;
}

double HeldSoundFollower::Step(double heldMs, double delayMs, double sinceMs) {
    sinceStartMs_ += sinceMs;
    if (sinceStartMs_ <= settings_.startMs) return step_;
    lastHeldMs_ = heldMs;
    lastDelayMs_ = delayMs;
    if (!startReadingTaken_) startReadingTaken_ = startCutDue_ = true;
    // What the start did not cut by then stays, for a cut later would fall in steady sound.
    if (!holdingBack_ && sinceStartMs_ > settings_.startCutByMs) startCutDue_ = false;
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

// Sound held back ahead of the block that just came waits that much longer, and the device
// will hold it. Later, by the smoothed reading: a single reading swings by 5 ms and wanders by
// as much again, and cuts by it took out what the device did not hold.
double HeldSoundFollower::ExcessMs(double inHandMs, double blockMs) const {
    if (startCutDue_) {
        double overMs = std::min(lastDelayMs_ - settings_.delayMs, lastHeldMs_ - LeastHeldMs());
        return std::max(0.0, inHandMs - blockMs + overMs);
    }
    double excess = settled_ ? smoothedMs_ - settledMs_ : 0;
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

// Cut block by block, the start's excess broke up the sound's first tenth of a second; held
// back and cut once, it is one join.
bool HeldSoundFollower::HoldBack(double inHandMs, double blockMs, double mostCutMs) {
    bool early = startCutDue_ && sinceStartMs_ <= settings_.startCutByMs;
    holdingBack_ = early && ExcessMs(inHandMs, blockMs) > mostCutMs && lastHeldMs_ - blockMs >= LeastHeldMs();
    return holdingBack_;
}

// The smoothed reading loses what went, or it would go on easing the rate for it. The start
// has one cut: what the sound held back for it could not give stays.
void HeldSoundFollower::Cut(double cutMs) {
    smoothedMs_ -= cutMs;
    startCutDue_ = false;
    holdingBack_ = false;
}
