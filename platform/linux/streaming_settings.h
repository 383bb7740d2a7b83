// How the device filters stream: every value that trades delay against safety from gaps
// lives in streaming_settings.cpp, each with the reason for it.
#pragma once

#include <gst/gst.h>

// The capture device element, before it joins its filter.
void ApplyCaptureDeviceSettings(GstElement* device);
// The render device element, before it joins its filter.
void ApplyRenderDeviceSettings(GstElement* device);
