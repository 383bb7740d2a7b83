/*
 * Maps the code of a GStreamer resource error to a result code; a null error, another domain or an
 * unlisted code becomes E_FAIL.
 */
#include "graph/start_failure.h"


HRESULT ResultFromStartError(const GError* error, bool whileOpening) {
    // Error codes are numbered separately in each domain, so the code means nothing until the
    // domain is known.
    if (!error || error->domain != GST_RESOURCE_ERROR) return E_FAIL;
    switch (error->code) {
        case GST_RESOURCE_ERROR_BUSY:
            return E_BUSY;
        case GST_RESOURCE_ERROR_NOT_AUTHORIZED:
            return E_ACCESSDENIED;
        case GST_RESOURCE_ERROR_NOT_FOUND:
        case GST_RESOURCE_ERROR_OPEN_READ:
        case GST_RESOURCE_ERROR_OPEN_WRITE:
        case GST_RESOURCE_ERROR_OPEN_READ_WRITE:
            return E_DEVICE_NOT_CONNECTED;
        case GST_RESOURCE_ERROR_FAILED:
            return whileOpening ? VFW_E_NO_AUDIO_HARDWARE : E_DEVICE_NOT_CONNECTED;
        default:
            return E_FAIL;
    }
}
