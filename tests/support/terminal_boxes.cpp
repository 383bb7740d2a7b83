/*
 * Splits a terminal's text into lines and keeps what follows the first caption in each.
 */
#include "terminal_boxes.h"

#include <sstream>

namespace test_support {

std::vector<std::string> TerminalBoxesOf(const std::string& terminalOutput) {
    const std::string caption = "Error!: ";
    std::vector<std::string> boxes;
    std::istringstream lines(terminalOutput);
    for (std::string line; std::getline(lines, line);) {
        // Terminal lines end in "\r\n", and getline removes only the "\n".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t at = line.find(caption);
        if (at != std::string::npos) boxes.push_back(line.substr(at + caption.size()));
    }
    return boxes;
}

}  // namespace test_support
