// Sends the process's standard output descriptor to a private file while it lives, so that a
// test sees exactly the bytes that reached descriptor 1, whichever stream wrote them.
//
//   test_support::StdoutCapture captured;
//   std::cout << "text" << std::endl;
//   EXPECT_EQ(captured.Text(), "text\n");
//
// One at a time per process; it captures every thread's writes.
#pragma once

#include <optional>
#include <string>

#include "descriptor_swap.h"

namespace test_support {

class StdoutCapture {
public:
    // C stdio's pending output is flushed first, so that it stays out of the capture.
    StdoutCapture();
    // Puts the original descriptor back.
    ~StdoutCapture();

    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // The bytes that have reached the descriptor so far; nothing is flushed on the way, so
    // text still buffered in a stream is not there.
    std::string Text() const;

private:
    int file_ = -1;
    std::optional<DescriptorSwap> swap_;
};

}  // namespace test_support
