/*
 * Assembles the expected output from the header's fixed lines: a route is a comparison trace
 * followed by its device's lines, and a typical run is the capture route, the render route, the
 * connection lines and the prompt.
 */
#include "expected_console_text.h"

namespace test_support {

namespace {

// Written without separators: 10 one-digit and 21 two-digit positions, 52 characters.
const char POSITIONS_OF_31[] = "0123456789101112131415161718192021222324252627282930";

// The order here is the order ConnectionLines writes.
const char* const CONNECTION_LINES[] = {kCapturePinsEnumeratedLine, kCapturePinFoundLine, kRenderPinsEnumeratedLine,
                                        kRenderPinFoundLine,        kPinsConnectedLine,   kListeningLine};

}  // namespace

std::string MatchTrace(const std::string& candidate, const std::string& wanted) {
    return std::string(POSITIONS_OF_31) + "\n" + candidate + " " + wanted + "\n";
}

std::string FoundAndAddedLines(const std::string& nameRead, const std::string& routeName) {
    return nameRead + " found\nDevice initiation successful...\nAddition of " + routeName + " successful...\n";
}

std::string RouteLines(const std::string& routeName) {
    return MatchTrace(routeName, routeName) + FoundAndAddedLines(routeName, routeName);
}

std::string ConnectionLines() {
    std::string lines;
    for (const char* line : CONNECTION_LINES) lines += line;
    return lines;
}

bool IsConnectionLine(const std::string& line) {
    for (const char* connectionLine : CONNECTION_LINES) {
        // The table's lines keep their line break, so it is put back before comparing whole lines.
        if (line + "\n" == connectionLine) return true;
    }
    return false;
}

std::string TypicalRunOutput() {
    return RouteLines(kCaptureRouteName) + RouteLines(kRenderRouteName) + ConnectionLines() + kPromptLine;
}

std::string OnTerminal(const std::string& line) {
    // Only a final line break is changed; text without one comes back as it is.
    if (line.empty() || line.back() != '\n') return line;
    return line.substr(0, line.size() - 1) + "\r\n";
}

}  // namespace test_support
