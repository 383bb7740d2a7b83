// The capture pin's buffers: asked for short ones before the pin connects, so that the sound
// waits for a buffer to fill for milliseconds rather than half a second.
#pragma once

#include "media_platform.h"

// Suggests to the capture pin a few buffers of 10 ms each, sized by its own wave format. A pin
// that cannot be asked, or that refuses, keeps its own buffers; that is not a failure, so
// nothing is reported. The pin stays the caller's.
void SuggestCaptureBuffers(IPin* pCapturePin);
