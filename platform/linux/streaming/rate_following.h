// How the render device keeps pace with the capture device when the two take and give sound
// at rates a little apart: its sound is resampled, by a ratio that keeps what the device
// holds near a steady amount.
#pragma once

#include <gst/gst.h>

#include "streaming/streaming_settings.h"

// From readings of what the device holds to the step at which its sound is read: above 1,
// fewer frames come out than go in, and the device holds less.
class HeldSoundFollower {
public:
    explicit HeldSoundFollower(const RateFollowingSettings& settings);

    // A device that starts again is taken to hold what it should.
    void Restart();
    double Step(double heldMs);
    // How much more than it should the device held at the last reading, when that is more than
    // a change of rate takes away in good time; 0 otherwise.
    double ExcessMs() const;
    // cutMs of sound were taken out before the device: it holds that much less.
    void Cut(double cutMs);

private:
    const RateFollowingSettings& settings_;
    double heldMs_;
    double lastHeldMs_;
};

void FollowRenderDeviceRate(GstElement* device);
