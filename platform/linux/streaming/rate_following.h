// How the render device keeps pace with the capture device when the two take and give sound
// at rates a little apart: its sound is resampled, by a ratio that keeps the sound's delay
// where it settled (held_sound_follower.h).
#pragma once

#include <gst/gst.h>

void FollowRenderDeviceRate(GstElement* device);
