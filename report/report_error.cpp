/*
 * Shows a result code as the platform's text, or as hexadecimal when the platform has none.
 */
#include "report/report_error.h"

void ReportError(HRESULT hr) {
    WCHAR szErr[MAX_ERROR_TEXT_LEN];
    DWORD res = AMGetErrorTextW(hr, szErr, MAX_ERROR_TEXT_LEN);
    if (res == 0) {
        // %2x pads with a space, not a zero: S_FALSE (1) reads "0x 1".
        StringCchPrintfW(szErr, MAX_ERROR_TEXT_LEN, OLESTR("Unknown Error: 0x%2x"), hr);
    }
    MessageBoxW(NULL, szErr, OLESTR("Error!"), MB_OK | MB_ICONERROR);
}
