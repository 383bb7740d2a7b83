#pragma once

#include "media_platform.h"

// Lists the capture and the render devices as the program sees them, in the order it
// examines them, and marks the one it picks. Returns S_OK, or the failure that kept a device
// list from being read whole, which is also written on standard error.
HRESULT ListAudioDevices();
