/*
 * Finds a device's line in a pactl listing and reads the format out of it. The line is split at
 * tabs, its fourth field at spaces, and the channel and rate words are checked for their units. A
 * malformed part makes the whole result empty, so a caller gets a complete format or none.
 */
#include "device_format.h"

#include <sstream>
#include <vector>

namespace {

// Empty fields between two separators are kept, so later fields hold their positions; an empty one
// at the very end is dropped.
std::vector<std::string> Fields(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::istringstream stream(line);
    for (std::string field; std::getline(stream, field, separator);) fields.push_back(field);
    return fields;
}

// A whole positive number followed by exactly this unit ("2ch", "48000Hz").
std::optional<int> Count(const std::string& text, const std::string& unit) {
    if (text.size() <= unit.size() || text.compare(text.size() - unit.size(), unit.size(), unit) != 0) return std::nullopt;
    std::string digits = text.substr(0, text.size() - unit.size());
    // Nine digits at most keep stoi within an int: 999999999 fits, where ten digits might not.
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    int value = std::stoi(digits);
    if (value <= 0) return std::nullopt;
    return value;
}

std::optional<DeviceFormat> ParseFormat(const std::string& text) {
    std::vector<std::string> words = Fields(text, ' ');
    // A doubled space makes an extra empty word and so is refused.
    if (words.size() != 3 || words[0].empty()) return std::nullopt;
    std::optional<int> channels = Count(words[1], "ch");
    std::optional<int> rate = Count(words[2], "Hz");
    if (!channels || !rate) return std::nullopt;
    return DeviceFormat{words[0], *channels, *rate};
}

}  // namespace

std::optional<DeviceFormat> FormatInListing(const std::string& listing, const std::string& device) {
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> fields = Fields(line, '\t');
        // The first line with this name decides, even when its format cannot be read.
        if (fields.size() >= 4 && fields[1] == device) return ParseFormat(fields[3]);
    }
    return std::nullopt;
}

// Writes the form that ParseFormat reads back.
std::string FormatText(const DeviceFormat& format) {
    return format.encoding + " " + std::to_string(format.channels) + "ch " + std::to_string(format.rate) + "Hz";
}
