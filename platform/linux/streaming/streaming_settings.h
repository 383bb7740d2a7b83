// How the device filters stream: every value that trades delay against safety from gaps
// lives in streaming_settings.cpp, each with the reason for it.
#pragma once

#include <gst/gst.h>

// The capture device element, before it joins its filter.
void ApplyCaptureDeviceSettings(GstElement* device);
// The queue that follows the capture device in its filter, and the name it goes by, so that the
// render device's rate following finds the sound that waits in it.
void ApplyCaptureQueueSettings(GstElement* queue);
extern const char CAPTURE_QUEUE_NAME[];
// The render device element, before it joins its filter.
void ApplyRenderDeviceSettings(GstElement* device);

// How the render device's sound follows what the device holds (held_sound_follower.h).
struct RateFollowingSettings {
    double delayMs;            // a block's wait, from its stamp to the speakers: more at the start is cut
    double leastHeldMs;        // ... but only so much that the device still holds this
    double leastAheadMs;       // ... and this over what the server reported it took of it
    double startMs;            // readings this soon after the device starts are not taken
    double startCutByMs;       // the start's excess is cut by then, or not at all
    double smoothingMs;        // the time over which readings are smoothed
    double stampJumpMs;        // the delay jumping more than this from a block to the next is the stamps' doing
    double ageTrendMs;         // the time over which a block's wait before it comes is followed
    double ageDriftMs;         // ... and the time over which the pace it drifts at is followed
    double steadyBandMs;       // held within this of where it settled, the rate is eased gently
    double changePerMs;        // within the band: change of rate for each millisecond over or under
    double outsideChangePerMs; // beyond it: the change added for each millisecond further
    double mostChange;         // the largest change of rate
    double proportionalSmoothingMs; // the change for what is over follows it smoothed again over this
    double mostChangePerSecond; // how fast the rate may move while the device starts
    double learningMs;         // ... that is, for this long, while it learns the devices' ratio
    double leastFitMs;         // ... from the drift of the sound in hand over at least this
    double leastFitChange;     // ... where that is this far from what the loop learned
    double fitAgreement;       // ... and each third of the start drifts within this of it
    double steadyChangePerSecond; // how fast it may move after that
    double steadyOutsideChangePerMs; // ... and the change beyond the band then
    double cutAboveMs;         // held over where it settled by more than this, the excess is cut out
    double leadMs;             // silence put ahead of the first sound when the device starts
    double settleAfterMs;      // readings only averaged this long; what they say then is held
    double raiseStepMs;        // when the speakers run short, the delay is raised by this
    double cleanStretchMs;     // ... and lowered by as much after this long without running short
    double lowerPerSecond;     // ... eased down at this pace (ms a second)
};
extern const RateFollowingSettings RENDER_RATE_FOLLOWING;
