// Whether a device's sound server matches each stream's rate to the device by itself.
#pragma once

#include <gst/gst.h>

// True for a node of PipeWire (through its PulseAudio server, every device carries PipeWire's
// own "object.serial"): PipeWire resamples each stream to the clock that drives the device, and
// its position reports, a graph cycle at a time, are too coarse to follow a rate by. False for
// PulseAudio's own devices.
bool ServerFollowsStreamRate(GstDevice* device);
