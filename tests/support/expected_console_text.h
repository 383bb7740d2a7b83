// What audio-passthrough writes on standard output, to the byte: for each route the trace of
// the name comparisons and the device's lines, then the connection's lines and the prompt.
#pragma once

#include <string>

namespace test_support {

// The names the two routes look for, 31 units each.
inline constexpr char kCaptureRouteName[] = "Front Mic (IDT High Definition ";
inline constexpr char kRenderRouteName[] = "Speakers/HP (IDT High Definitio";

// The connection's lines, in the order they are written, and the prompt that ends a run.
inline constexpr char kCapturePinsEnumeratedLine[] = "Input Pin Enumeration successful...\n";
inline constexpr char kCapturePinFoundLine[] = "Capture pin found\n";
inline constexpr char kRenderPinsEnumeratedLine[] = "Output Pin Enumeration successful...\n";
inline constexpr char kRenderPinFoundLine[] = "Audio Input Pin (rendered) found\n";
inline constexpr char kPinsConnectedLine[] = "Pin connection successful...\n";
inline constexpr char kListeningLine[] = "You must be listening to something!!!\n";
inline constexpr char kPromptLine[] = "Close the window to exit or hit any key\n";

// The trace of comparing a 31-unit candidate with a route's name: the positions 0 to 30, then
// the low bytes of the candidate's units up to the first zero, and the wanted name.
std::string MatchTrace(const std::string& candidate, const std::string& wanted);

// A device whose name was read as nameRead, made into a filter and added under routeName.
std::string FoundAndAddedLines(const std::string& nameRead, const std::string& routeName);

// A route whose device is the first candidate compared.
std::string RouteLines(const std::string& routeName);

// The six lines of a connection and start where every step succeeded.
std::string ConnectionLines();

// One of the connection's six lines, given without its line break.
bool IsConnectionLine(const std::string& line);

// The whole output of the typical run, up to the prompt.
std::string TypicalRunOutput();

// A line as a terminal shows it: its "\n" ends in "\r\n".
std::string OnTerminal(const std::string& line);

}  // namespace test_support
