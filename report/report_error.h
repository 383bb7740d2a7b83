#pragma once

#include "media_platform.h"

// Shows the platform's text for a failed call in a modal box; returns once it is dismissed.
void ReportError(HRESULT hr);
