// When the render device opens its stream: with the first sound, not with the format.
#pragma once

#include <gst/gst.h>

// The device element takes its format only with the first block of sound after it.
void OpenRenderDeviceWithFirstSound(GstElement* device);
