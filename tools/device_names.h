#pragma once

#include "media_platform.h"

// What a device's property bag tells about its name: the friendly name, as the program
// compares it, and the full name it was cut from.
struct DeviceNames {
    BSTR friendlyName;
    BSTR fullName;
};

// Fills both names, which the caller frees with FreeDeviceNames. Where the platform keeps
// no full name of its own, the full name is a copy of the friendly name.
HRESULT ReadDeviceNames(IMoniker* pMoniker, DeviceNames* pNames);

void FreeDeviceNames(DeviceNames* pNames);
