// Why a graph could not start, as a result code, from the error its pipeline posted.
#include <gtest/gtest.h>

#include "result_codes.h"
#include "graph/start_failure.h"

namespace {

// Each row is turned into a GError and passed through ResultFromStartError, so a new kind of
// failure needs only a new row.
TEST(StartFailureTest, EachKindOfDeviceFailureHasItsCode) {
    struct {
        const char* title;
        GQuark domain;
        int code;
        // Decides between results for the same error: GST_RESOURCE_ERROR_FAILED gives
        // VFW_E_NO_AUDIO_HARDWARE when true and E_DEVICE_NOT_CONNECTED when false.
        bool whileOpening;
        HRESULT expected;
    } cases[] = {
        {"busy", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_BUSY, true, E_BUSY},
        {"no permission", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_AUTHORIZED, true, E_ACCESSDENIED},
        {"not found", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_FOUND, false, E_DEVICE_NOT_CONNECTED},
        {"cannot be opened for recording", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_OPEN_READ, true,
         E_DEVICE_NOT_CONNECTED},
        {"cannot be opened for playing", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_OPEN_WRITE, true,
         E_DEVICE_NOT_CONNECTED},
        {"a sound server that cannot be reached", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_FAILED, true,
         VFW_E_NO_AUDIO_HARDWARE},
        {"a server's device that cannot be had", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_FAILED, false,
         E_DEVICE_NOT_CONNECTED},
        {"another device failure", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NO_SPACE_LEFT, false, E_FAIL},
        {"a stream that stopped", GST_STREAM_ERROR, GST_STREAM_ERROR_FAILED, false, E_FAIL},
        {"a format the device refused", GST_STREAM_ERROR, GST_STREAM_ERROR_FORMAT, false, E_FAIL},
        {"a missing part", GST_CORE_ERROR, GST_CORE_ERROR_MISSING_PLUGIN, true, E_FAIL},
    };
    for (const auto& failure : cases) {
        // All rows share one EXPECT_EQ, so the title is what tells which of them failed.
        SCOPED_TRACE(failure.title);
        // The text is the same for every row, so the expected results can rest only on the domain,
        // the code and the flag.
        GError* error = g_error_new_literal(failure.domain, failure.code, "failed");
        EXPECT_EQ(ResultFromStartError(error, failure.whileOpening), failure.expected);
        // The test still owns the error after the call and frees it once per row.
        g_error_free(error);
    }
    // With no error to read, the answer is the general failure.
    EXPECT_EQ(ResultFromStartError(nullptr, false), E_FAIL);
}

}  // namespace
