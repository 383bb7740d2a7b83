// The result code for a pipeline that failed to start, from the error it posted.
#pragma once

#include <gst/gst.h>

#include "result_codes.h"

// whileOpening: the element that posted the error had not yet opened its device. A sound
// server's elements say no more than "failed" both when the server cannot be reached
// (they fail while opening) and when the device is missing (they fail later).
HRESULT ResultFromStartError(const GError* error, bool whileOpening);
