#pragma once

#include "media_platform.h"

// The whole run: start-up, the route from capture to render, the wait for a key, teardown.
// Returns S_OK, or the result of the start-up step that failed.
HRESULT RunAudioPassthrough();
