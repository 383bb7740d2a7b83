// The platform's own classes.
#pragma once

#include "com_runtime.h"

HRESULT CreateFilterGraph(REFIID riid, void** ppv);
HRESULT CreateSystemDeviceEnum(REFIID riid, void** ppv);
