// From readings of what the render device holds to the step at which its sound is read: a
// proportional and integral control of the smoothed reading, so that the rate settles at the
// two devices' own ratio instead of swinging with each early or late block.
#pragma once

#include "streaming/streaming_settings.h"

class HeldSoundFollower {
public:
    explicit HeldSoundFollower(const RateFollowingSettings& settings);

    // A device that starts again: its readings are smoothed afresh. The ratio learned is
    // kept, for it is the two clocks' and they have not changed.
    void Restart();
    // The step (above 1, fewer frames come out than go in, and the device holds less) after a
    // reading of heldMs, sinceMs after the one before.
    double Step(double heldMs, double sinceMs);
    // How much more than it should the device holds by the smoothed readings, when that is
    // more than a change of rate takes away in good time, or once the start is over, all that
    // is over; 0 otherwise.
    double ExcessMs() const;
    // cutMs of sound were taken out before the device: it holds that much less.
    void Cut(double cutMs);

private:
    const RateFollowingSettings& settings_;
    double sinceStartMs_ = 0;
    double smoothedMs_;
    // Readings smoothed since the start, so that the first are averaged and not taken alone.
    double readings_ = 0;
    // The ratio learned: the integral part of the change.
    double learnedChange_ = 0;
    double step_ = 1;
    bool startPassed_ = false;
    // What the readings say is over, at the one reading that ends the start.
    double startExcessMs_ = 0;
};
