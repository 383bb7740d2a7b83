// How the device filters stream: every value that trades delay against safety from gaps
// lives in streaming_settings.cpp, each with the reason for it.
#pragma once

#include <gst/gst.h>

// The capture device element, before it joins its filter.
void ApplyCaptureDeviceSettings(GstElement* device);
// The queue that follows the capture device in its filter.
void ApplyCaptureQueueSettings(GstElement* queue);
// The render device element, before it joins its filter.
void ApplyRenderDeviceSettings(GstElement* device);

// How the render device's sound follows what the device holds (held_sound_follower.h).
struct RateFollowingSettings {
    double heldMs;             // what the device should hold
    double startMs;            // readings this soon after the device starts are not taken
    double smoothingMs;        // the time over which readings are smoothed
    double steadyBandMs;       // held within this of what it should, the rate is eased gently
    double changePerMs;        // within the band: change of rate for each millisecond over or under
    double outsideChangePerMs; // beyond it: the change added for each millisecond further
    double mostChange;         // the largest change of rate
    double cutAboveMs;         // held over by more than this, the excess is cut out instead
    double leadMs;             // silence put ahead of the first sound when the device starts
    double startCutAfterMs;    // this long after the start, any excess is cut out, once
};
extern const RateFollowingSettings RENDER_RATE_FOLLOWING;
