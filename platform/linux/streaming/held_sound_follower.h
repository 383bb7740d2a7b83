// From readings of what the render device holds to the step at which its sound is read: a
// proportional and integral control of the smoothed reading, so that the rate settles at the
// two devices' own ratio instead of swinging with each early or late block.
#pragma once

#include "streaming/streaming_settings.h"

class HeldSoundFollower {
public:
    explicit HeldSoundFollower(const RateFollowingSettings& settings);

    // A device that starts again: its readings are smoothed afresh and what it should hold
    // is learned again. The ratio learned is kept, for it is the two clocks' and they have
    // not changed.
    void Restart();
    // The step (above 1, fewer frames come out than go in, and the device holds less) after a
    // reading of heldMs, sinceMs after the one before; delayMs is how long the block's sound
    // will have taken from the capture device to the speakers.
    double Step(double heldMs, double delayMs, double sinceMs);
    // What should be cut out before the device: the delay over what it should be, for one cut
    // at the start; later what the device holds far over what it settled at.
    double ExcessMs() const;
    // cutMs of sound were taken out before the device: it holds that much less.
    void Cut(double cutMs);

private:
    const RateFollowingSettings& settings_;
    double sinceStartMs_ = 0;
    double smoothedMs_ = 0;
    // Readings smoothed since the start, so that the first are averaged and not taken alone.
    double readings_ = 0;
    // What the device should hold: what the smoothed readings say once the start is over.
    double settledMs_ = 0;
    bool settled_ = false;
    // The ratio learned: the integral part of the change.
    double learnedChange_ = 0;
    double step_ = 1;
    // The delay over what it should be, offered at the first reading taken.
    bool startDelayTaken_ = false;
    double startExcessMs_ = 0;
};
