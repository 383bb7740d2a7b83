// A device of the scripted test provider: its element is made from a gst-launch description.
#pragma once

#include <gst/gst.h>

#include "device_script.h"

G_BEGIN_DECLS

#define SCRIPTED_TYPE_DEVICE (scripted_device_get_type())
G_DECLARE_FINAL_TYPE(ScriptedDevice, scripted_device, SCRIPTED, DEVICE, GstDevice)

G_END_DECLS

// A new floating device for the script line.
GstDevice* NewScriptedDevice(const DeviceScriptEntry& entry);
