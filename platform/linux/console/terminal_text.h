// Text on its way to a terminal. A terminal obeys the control characters it is sent: an escape
// sequence can retitle its window, move the cursor and overwrite what was shown, or answer into
// its input. Text that others chose (a device's name, a sound server's message) therefore shows
// each control as a stand-in there, one for one; a pipe or a file gets the text as it is.
// OneLineName (console_runtime.h) gives the tools that list names the same decisions.
#pragma once

#include <string>
#include <string_view>

// Whether what is written to the descriptor reaches a terminal now.
bool IsTerminal(int fd);

// The C0 controls and DEL.
bool IsAsciiControl(char32_t character);

// The C0 controls, DEL and the C1 controls U+0080 to U+009F.
bool IsControlCharacter(char32_t character);

// The bidirectional embeddings, overrides and isolates, which reorder the text after them.
bool IsBidiControl(char32_t character);

// Narrow text for a terminal. Each byte is a character of its own, as the low byte of a unit is
// (so 0x9B is the C1 CSI); every control but the line feed becomes '?'.
void AppendNarrowForTerminal(std::string& out, std::string_view bytes);

// A character of wide text for a terminal: a control other than the line feed becomes U+FFFD.
char32_t WideForTerminal(char32_t character);

// One line of UTF-8 text for a terminal: every control character, line breaks among them, and
// every byte outside a well-formed sequence becomes '?'.
std::string LineForTerminal(std::string_view utf8);
