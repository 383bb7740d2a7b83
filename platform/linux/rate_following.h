// How the render device keeps pace with the capture device when the two take and give sound
// at rates a little apart: its sound is resampled, by a ratio that keeps what the device
// holds near a steady amount.
#pragma once

#include <gst/gst.h>

#include "streaming_settings.h"

// From readings of what the device holds to the step at which its sound is read: above 1,
// fewer frames come out than go in, and the device holds less.
class HeldSoundFollower {
public:
    explicit HeldSoundFollower(const RateFollowingSettings& settings);

    // A device that starts again is taken to hold what it should.
    void Restart();
    double Step(double heldMs);

private:
    const RateFollowingSettings& settings_;
    double heldMs_;
};

void FollowRenderDeviceRate(GstElement* device);
