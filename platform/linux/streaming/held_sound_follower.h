// From readings of the sound's delay and of what the render device holds to the step at which
// its sound is read: a proportional and integral control of the smoothed delay, the sound in
// hand (what the device holds and what waits for it) taking over across seconds, so that the
// rate settles at the two devices' own ratio and moves only slowly, instead of swinging with
// each early or late block. While the device starts, the ratio is read from the line the sound in
// hand drifts along; after that the rate moves at a pace that high tones do not hear.
#pragma once

#include <array>
#include <optional>

#include "streaming/drift_line.h"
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
    // will have taken from the capture device to the speakers, waitingMs how much sound waits
    // between the two devices for the render device to take it.
    double Step(double heldMs, double delayMs, double sinceMs, double waitingMs = 0);
    // What should be cut out of inHandMs of sound on its way to the device, the last blockMs of
    // it just come: at the start, the delay over what it should be, as far as the device still
    // holds enough until the next block; later what the device holds far over what it settled at.
    double ExcessMs(double inHandMs, double blockMs) const;
    // The server's latest report of what it has read: leadMs of what the device holds is taken.
    void ServerRead(double leadMs);
    // Whether a reading has been taken since the device started: what the start gave beyond the
    // delay it should have is known from then on.
    bool StartReadingTaken() const { return startReadingTaken_; }
    // cutMs of sound were taken out before the device: it holds that much less.
    void Cut(double cutMs);
    // The device ran out of sound and skipped skippedMs ahead: the delay it should have is raised
    // a step, for the machine gives the sound less room than it had. After a clean stretch it is
    // eased down a step again.
    void RanShort(double skippedMs);
    // What the delay should be over where the start settled.
    double RaisedMs() const { return raisedMs_; }

private:
    // What the device must hold at least when a block comes: what the server took by its
    // reports, and some way ahead of that.
    double LeastHeldMs() const;
    // The pace at which the delay is eased down now, as a change of rate.
    double LowerDelay(double sinceMs);
    double AgeLagMs() const;
    // How far overMs is beyond the steady band, signed as it is.
    double BeyondBandMs(double overMs) const;
    void TakeStampJump(double delayMs);
    double OverMs() const;
    // Where the sound in hand drifts while the device starts, and the ratio that drift gives.
    void FollowStartDrift(double inHandMs, double sinceMs);
    std::optional<double> StartRatio() const;
    bool Starting() const;

    const RateFollowingSettings& settings_;
    double sinceStartMs_ = 0;
    double smoothedMs_ = 0;
    // What is over where the delay settled, smoothed again for the proportional change.
    double proportionalOverMs_ = 0;
    // Readings smoothed since the start, so that the first are averaged and not taken alone.
    double readings_ = 0;
    // What the device should hold: what the smoothed readings say once the start is over.
    double settledMs_ = 0;
    bool settled_ = false;
    // Raised over it by the times the device ran short, less what was eased down since; how long
    // it has been since the last change, and what is left of a step being eased down.
    double raisedMs_ = 0;
    double cleanMs_ = 0;
    double loweringMs_ = 0;
    // The device skipped ahead since the last reading: the delay's jump with it is real.
    bool skipped_ = false;
    // How long a block waited before it came: averaged at the start, where that settled, and
    // smoothed over a far longer time after.
    double smoothedAgeMs_ = 0;
    double settledAgeMs_ = 0;
    double ageTrendMs_ = 0;
    // The pace at which that trend moves, smoothed over far longer: the stamps' steady drift.
    double ageDriftPerMs_ = 0;
    // The ratio learned: the integral part of the change.
    double learnedChange_ = 0;
    // While the device starts: the sound in hand as it would have been had the rate not moved, and
    // the line it drifts along, and that of each third of the start. At the start's end the line's
    // slope is the devices' ratio (the middle of the thirds' slopes where they disagree), and
    // where it is far from what the loop learned the rate goes there at the start's pace.
    double ownMs_ = 0;
    DriftLine inHandLine_;
    std::array<DriftLine, 3> thirdLines_;
    bool ratioFitted_ = false;
    std::optional<double> reachingStep_;
    double step_ = 1;
    double lastHeldMs_ = 0;
    double lastDelayMs_ = 0;
    // The most of what the device holds that the server's reports since the start took; none
    // before the first report.
    std::optional<double> serverLeadMs_;
    // From the first reading taken until the start's cut is made.
    bool startReadingTaken_ = false;
    bool startCutDue_ = false;
};
