// A check of a run's standard output where the connection's lines are not the test's concern.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "expected_console_text.h"

namespace test_support {

// The output is exactly routeLines, then connection lines only, then the prompt.
inline void ExpectRoutesThenPrompt(const std::string& output, const std::string& routeLines) {
    const std::string prompt = kPromptLine;
    ASSERT_EQ(output.substr(0, routeLines.size()), routeLines) << output;
    ASSERT_GE(output.size(), routeLines.size() + prompt.size()) << output;
    EXPECT_EQ(output.substr(output.size() - prompt.size()), prompt) << output;
    std::istringstream between(output.substr(routeLines.size(), output.size() - routeLines.size() - prompt.size()));
    for (std::string line; std::getline(between, line);) EXPECT_TRUE(IsConnectionLine(line)) << line;
}

}  // namespace test_support
