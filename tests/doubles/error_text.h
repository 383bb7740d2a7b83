// The layer's text for a result code, as a test expects it in a box or a line.
#pragma once

#include <string>

#include "directshow.h"

namespace test_support {

// "(no text)" when the code has none, so that no expected text matches a missing one.
inline std::u16string TextOf(HRESULT hr) {
    WCHAR text[MAX_ERROR_TEXT_LEN];
    DWORD count = AMGetErrorTextW(hr, text, MAX_ERROR_TEXT_LEN);
    return count ? std::u16string(text, count) : u"(no text)";
}

}  // namespace test_support
