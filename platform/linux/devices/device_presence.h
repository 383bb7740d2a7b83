// Whether a device is present now, asked of GStreamer's device providers afresh each time
// (each is started for the listing): a provider that lost its sound server answers again
// once the server is back.
#pragma once

#include <gst/gst.h>

#include <string>

#include "gst/gst_holders.h"

// The first present device of the class ("Audio/Source", "Audio/Sink") whose whole display
// name is the name given; none when there is no such device or no provider answers.
GstHolder<GstDevice> FindPresentDevice(const std::string& deviceClass, const std::string& name);
