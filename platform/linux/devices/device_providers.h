// Which of GStreamer's device providers the layer's device monitors use (every listing, and
// the watch over streaming devices). Chosen once, as GStreamer starts.
#pragma once

// Ranks out the providers that cannot be used safely, so that no device monitor creates or
// starts them; their devices are listed by another provider.
void LeaveOutUnsafeDeviceProviders();
