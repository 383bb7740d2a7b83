// What a reader of a descriptor would get next, taken without waiting.
#pragma once

#include <string>

namespace test_support {

// Reads every byte already waiting on fd; empty when none is.
std::string TakePendingBytes(int fd);

}  // namespace test_support
