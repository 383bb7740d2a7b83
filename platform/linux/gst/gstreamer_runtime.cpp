#include "gst/gstreamer_runtime.h"

#include <gst/gst.h>

#include <mutex>

#include "result_codes.h"

HRESULT StartGStreamer() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] { started = gst_init_check(nullptr, nullptr, nullptr); });
    return started ? S_OK : E_FAIL;
}
