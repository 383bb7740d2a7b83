// PipeWire's own stream elements for a device of a PipeWire desktop. Through PipeWire's
// PulseAudio server, what a client writes back is played a graph cycle after it would be by a
// stream of PipeWire's own, and the server holds its streams to its own least request (256
// frames); PipeWire's stream elements ask the graph for the cycle they need.
#pragma once

#include <gst/gst.h>

#include "graph/device_filter.h"

// A stream element for the device's own PipeWire node, or none where the device is not one
// (a PulseAudio server's, a monitor of a sink) or PipeWire's elements are not installed.
GstElement* CreatePipeWireStreamElement(GstDevice* device, FilterRole role);

// Points a device's element at the device as it is now present (it may have come back as
// another node or under another server's identity behind the same name).
void PointElementAtDevice(GstDevice* device, GstElement* element);
