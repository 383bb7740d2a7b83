// Failures of system calls in the test helpers, thrown with what the call was for.
#pragma once

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace test_support {

// Throws std::runtime_error naming what failed and errno's reason.
[[noreturn]] inline void FailWithErrno(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace test_support
