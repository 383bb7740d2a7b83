// The format a device runs at (sample format, rate and channels): the caps its stream is
// opened at, so that the sound server converts nothing on the way.
#pragma once

#include <gst/gst.h>

// Fixed caps of one raw sound format, or none when neither the device nor its sound server
// says which. A device of a PulseAudio server (or PipeWire's stand-in for one) lists every
// format it could take; the server is asked for the one it runs the device at.
GstCaps* DeviceOwnCaps(GstDevice* device);
