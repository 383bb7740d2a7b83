#pragma once

#include "media_platform.h"

// Joins the capture filter's "Capture" pin to the render filter's input pin, having asked the
// capture pin for short buffers first. Either filter may be none; what needs a missing filter
// or pin is left out.
void ConnectCaptureToRenderer(IBaseFilter* pCaptureFilter, IBaseFilter* pRenderFilter);

// Starts the graph.
void RunGraph(IMediaControl* pControl);
