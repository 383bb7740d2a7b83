// Checks a PNG file's structure, as a reader walks it: the signature, then chunks whose
// lengths and checksums hold, the image's header first, its data, and the end last.
#pragma once

#include <string>

namespace test_support {

// True when the bytes are such a file, with an image of some width and height.
bool IsWholePng(const std::string& bytes);

}  // namespace test_support
