/*
 * Turns a nonzero result whose low byte is zero into 1, because the system keeps only that byte of
 * an exit status.
 */
#include "console_runtime.h"

int ExitStatusFromResult(HRESULT hr) {
    if (hr != 0 && (hr & 0xFF) == 0) return 1;
    return hr;
}
