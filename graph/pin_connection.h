#pragma once

#include "media_platform.h"

// Joins the capture filter's "Capture" pin to the render filter's input pin. Either filter
// may be none; what needs a missing filter or pin is left out.
void ConnectCaptureToRenderer(IBaseFilter* pCaptureFilter, IBaseFilter* pRenderFilter);

// Starts the graph.
void RunGraph(IMediaControl* pControl);
