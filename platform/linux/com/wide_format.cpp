#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "console_runtime.h"

// The formats the program passes are ASCII with numeric conversions, so the C formatter
// does the work on a narrow copy and the result is widened unit for unit.
HRESULT StringCchPrintfW(WCHAR* pszDest, size_t cchDest, const WCHAR* pszFormat, ...) {
    if (!pszDest || cchDest == 0 || !pszFormat) return E_INVALIDARG;
    std::string format;
    for (const WCHAR* unit = pszFormat; *unit; ++unit) format += static_cast<char>(*unit);

    va_list args;
    va_start(args, pszFormat);
    va_list sizing;
    va_copy(sizing, args);
    int needed = std::vsnprintf(nullptr, 0, format.c_str(), sizing);
    va_end(sizing);
    if (needed < 0) {
        va_end(args);
        pszDest[0] = 0;
        return E_INVALIDARG;
    }
    std::string narrow(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(narrow.data(), narrow.size(), format.c_str(), args);
    va_end(args);

    size_t kept = std::min(static_cast<size_t>(needed), cchDest - 1);
    for (size_t i = 0; i < kept; ++i) pszDest[i] = static_cast<unsigned char>(narrow[i]);
    pszDest[kept] = 0;
    return kept < static_cast<size_t>(needed) ? STRSAFE_E_INSUFFICIENT_BUFFER : S_OK;
}
