// The forms a message box can take. Each returns false when it cannot be shown here,
// so that the next form is tried.
#pragma once

#include <string>

bool ShowWindowBox(const std::string& text, const std::string& caption);
bool ShowTerminalBox(const std::string& text, const std::string& caption);
void ShowStandardErrorBox(const std::string& text, const std::string& caption);
