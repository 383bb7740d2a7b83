// The error boxes a program showed where it had no display: each is a line of its terminal,
// "Error!: " then the box's text (the first may follow the echo of a key typed ahead).
#pragma once

#include <string>
#include <vector>

namespace test_support {

// The boxes' texts, in the order shown.
std::vector<std::string> TerminalBoxesOf(const std::string& terminalOutput);

}  // namespace test_support
