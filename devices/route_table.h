#pragma once

#include "media_platform.h"

// One route end: the category its device is listed in and the device's exact friendly name.
struct DeviceRouteRow {
    const CLSID* pCategory;
    const OLECHAR* szFriendlyName;
};

enum { CAPTURE_ROUTE = 0, RENDER_ROUTE = 1, ROUTE_COUNT = 2 };

extern const OLECHAR CAPTURE_DEVICE_NAME[];
extern const OLECHAR RENDER_DEVICE_NAME[];

// Capture first, then render.
extern const DeviceRouteRow DEVICE_ROUTES[ROUTE_COUNT];
