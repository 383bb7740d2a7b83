#pragma once

#include "devices/route_table.h"
#include "media_platform.h"

// What one route yields and its holder keeps until teardown; either may be none.
struct RouteDevice {
    IMoniker* pMoniker;
    IBaseFilter* pFilter;
};

// Finds the route's device, creates its filter and adds it to the graph, reporting each
// failure and going on. pDeviceClsid receives the route's category before the lookup.
void SetUpDeviceRoute(IGraphBuilder* pGraph, ICreateDevEnum* pDeviceEnum, const DeviceRouteRow& row,
                      CLSID* pDeviceClsid, RouteDevice* pDevice);
