#include "streaming/held_sound_follower.h"

#include <algorithm>
#include <cmath>

HeldSoundFollower::HeldSoundFollower(const RateFollowingSettings& settings)
    : settings_(settings), smoothedMs_(settings.heldMs), lastHeldMs_(settings.heldMs) {}

void HeldSoundFollower::Restart() {
    smoothedMs_ = lastHeldMs_ = settings_.heldMs;
    readings_ = 0;
}

double HeldSoundFollower::Step(double heldMs, double sinceMs) {
    lastHeldMs_ = heldMs;
    // The mean of the readings so far, until there are a smoothing time's worth of them.
    readings_ += 1;
    double share = std::max(1 / readings_, std::min(1.0, sinceMs / settings_.smoothingMs));
    smoothedMs_ += share * (heldMs - smoothedMs_);
    double overMs = smoothedMs_ - settings_.heldMs;
    double learned = learnedChange_ + settings_.learningPerMsSecond * overMs * sinceMs / 1000;
    double change = settings_.changePerMs * overMs + learned;
    // While the change is at its bound the ratio is not learned further, or it would overshoot.
    if (std::fabs(change) <= settings_.mostChange) learnedChange_ = learned;
    return 1 + std::clamp(change, -settings_.mostChange, settings_.mostChange);
}

double HeldSoundFollower::ExcessMs() const {
    double excess = lastHeldMs_ - settings_.heldMs;
    return excess > settings_.cutAboveMs ? excess : 0;
}

// The smoothed reading loses the cut too, or it would go on easing the rate for what went.
void HeldSoundFollower::Cut(double cutMs) {
    lastHeldMs_ -= cutMs;
    smoothedMs_ -= cutMs;
}
