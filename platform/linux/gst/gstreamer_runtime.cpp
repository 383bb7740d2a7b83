#include "gst/gstreamer_runtime.h"

#include <gst/gst.h>

#include <mutex>

#include "devices/device_providers.h"
#include "gst/debug_category.h"
#include "result_codes.h"

HRESULT StartGStreamer() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        started = gst_init_check(nullptr, nullptr, nullptr);
        if (!started) return;
        // Made now, so that GST_DEBUG's threshold for it by name counts from the first line.
        LayerDebugCategory();
        LeaveOutUnsafeDeviceProviders();
        GST_INFO("GStreamer %u.%u.%u started", GST_VERSION_MAJOR, GST_VERSION_MINOR, GST_VERSION_MICRO);
    });
    return started ? S_OK : E_FAIL;
}
