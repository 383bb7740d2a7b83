// The PipeWire node behind a device of a PipeWire desktop, as PulseAudio's device provider lists
// it through PipeWire's PulseAudio server: the listing names the node and its serial.
#pragma once

#include <gst/gst.h>

#include <optional>

#include "graph/device_filter.h"
#include "pipewire/node_choice.h"

// The node and which of its ports carry the device's sound: a source's outputs, a sink's inputs,
// or, for the monitor of a sink listed as a capture device, the sink's monitor outputs. None
// where the device is not a PipeWire node of an audio class (a PulseAudio server's own device).
std::optional<NodeChoice> PipeWireNodeOf(GstDevice* device, FilterRole role);
