// Puts a new pseudo-terminal in place of one of the process's descriptors while it lives, so
// that a test sees exactly the bytes a terminal gets from this process, whichever stream wrote
// them. The terminal's output processing is off: a line feed stays a line feed.
//
//   test_support::TerminalCapture terminal(STDOUT_FILENO);
//   std::cout << "text" << std::endl;
//   EXPECT_EQ(terminal.Text(), "text\n");
//
// A terminal holds a few kilobytes; a test writes less than that between two calls of Text.
#pragma once

#include <optional>
#include <string>

#include "descriptor_swap.h"

namespace test_support {

class TerminalCapture {
public:
    explicit TerminalCapture(int target);
    ~TerminalCapture();

    TerminalCapture(const TerminalCapture&) = delete;
    TerminalCapture& operator=(const TerminalCapture&) = delete;

    // Every byte written to the descriptor so far; nothing is flushed on the way.
    std::string Text();

private:
    void CloseAll();

    int master_ = -1;
    int terminal_ = -1;
    std::optional<DescriptorSwap> swap_;
    std::string text_;
};

}  // namespace test_support
