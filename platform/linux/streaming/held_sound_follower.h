// From readings of what the render device holds to the step at which its sound is read: a
// proportional and integral control of the smoothed reading, so that the rate settles at the
// two devices' own ratio instead of swinging with each early or late block.
#pragma once

#include <optional>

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
    // What should be cut out of inHandMs of sound on its way to the device, the last blockMs of
    // it just come: at the start, the delay over what it should be, as far as the device still
    // holds enough until the next block; later what the device holds far over what it settled at.
    double ExcessMs(double inHandMs, double blockMs) const;
    // The server's latest report of what it has read: leadMs of what the device holds is taken.
    void ServerRead(double leadMs);
    // Whether the sound in hand should wait for the next block, so that the start's excess goes
    // in one cut: early in the start, the excess is more than a cut of mostCutMs (what the
    // sound in hand can give), and the device will still hold enough when the next block comes.
    bool HoldBack(double inHandMs, double blockMs, double mostCutMs);
    // cutMs of sound were taken out before the device: it holds that much less.
    void Cut(double cutMs);

private:
    // What the device must hold at least when a block comes: what the server took by its
    // reports, and some way ahead of that.
    double LeastHeldMs() const;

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
    double lastHeldMs_ = 0;
    double lastDelayMs_ = 0;
    // The most of what the device holds that the server's reports since the start took; none
    // before the first report.
    std::optional<double> serverLeadMs_;
    // From the first reading taken until the start's cut is made.
    bool startReadingTaken_ = false;
    bool startCutDue_ = false;
    bool holdingBack_ = false;
};
