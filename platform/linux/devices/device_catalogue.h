// The system's audio devices of one class at one moment, as GStreamer's device monitor
// lists them. A snapshot, so that a listing does not change while it is walked.
#pragma once

#include <gst/gst.h>

#include <vector>

#include "com_base.h"
#include "gst/gst_holders.h"

using DeviceSnapshot = std::vector<GstHolder<GstDevice>>;

// The devices whose class includes deviceClass ("Audio/Source", "Audio/Sink"), in the order
// the monitor gives them. E_NOT_READY when no device provider can be started.
HRESULT TakeDeviceSnapshot(const char* deviceClass, DeviceSnapshot* devices);
