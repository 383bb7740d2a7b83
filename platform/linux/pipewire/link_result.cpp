/*
 * Sorts PipeWire's errors into result codes by their positive errno: -EBUSY is negated to EBUSY
 * and becomes E_BUSY, while a value not listed, zero included, becomes E_FAIL.
 */
#include "pipewire/link_result.h"

#include <cerrno>

HRESULT ResultFromLinkError(int res) {
    switch (-res) {
        case EACCES:
        case EPERM:
            return E_ACCESSDENIED;
        case EBUSY:
            return E_BUSY;
        case ENOENT:
        case ENODEV:
        case EINVAL:
            return E_DEVICE_NOT_CONNECTED;
        case EPIPE:
        case ECONNRESET:
        case ENOTCONN:
            return VFW_E_NO_AUDIO_HARDWARE;
        case ENOTSUP:
        case EPROTO:
            return VFW_E_NO_ACCEPTABLE_TYPES;
        default:
            return E_FAIL;
    }
}
