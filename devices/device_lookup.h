#pragma once

#include "media_platform.h"

// The first device of the category whose friendly name is exactly name, with a reference
// that the caller owns; none when there is no such device.
IMoniker* FindDeviceMoniker(ICreateDevEnum* pDeviceEnum, CLSID category, BSTR name);

// The device's filter, owned by the caller; none when the device cannot be bound.
IBaseFilter* CreateFilterFromMoniker(IMoniker* pMoniker);

// Adds the filter to the graph under the given name.
void AddFilterToGraph(IGraphBuilder* pGraph, IBaseFilter* pFilter, BSTR name);
