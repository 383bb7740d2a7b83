#include "naming/name_choice.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Folded(const std::string& text) {
    std::string folded = text;
    for (char& byte : folded) byte = static_cast<char>(std::tolower(static_cast<unsigned char>(byte)));
    return folded;
}

// The edits (one byte put in, taken out or changed) that turn one text into the other.
size_t EditDistance(const std::string& from, const std::string& to) {
    std::vector<size_t> row(to.size() + 1);
    for (size_t j = 0; j <= to.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= from.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= to.size(); ++j) {
            size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (from[i - 1] == to[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[to.size()];
}

// How far a name is from what was given, letter case aside: a name that holds the given text,
// or is held in it, comes before any that does not, the way "USB" points at "USB Microphone".
struct Nearness {
    bool contains;
    size_t edits;
    bool operator<(const Nearness& other) const {
        return contains != other.contains ? contains : edits < other.edits;
    }
};

Nearness NearnessOf(const std::string& given, const std::string& name) {
    std::string a = Folded(given), b = Folded(name);
    bool contains = !a.empty() && (b.find(a) != std::string::npos || a.find(b) != std::string::npos);
    return {contains, EditDistance(a, b)};
}

Nearness DeviceNearness(const std::string& given, const ServerDevice& device) {
    return std::min(NearnessOf(given, device.fullName), NearnessOf(given, device.nodeName));
}

std::vector<ServerDevice> Closest(const std::string& given, const std::vector<ServerDevice>& devices) {
    std::vector<ServerDevice> closest = devices;
    std::stable_sort(closest.begin(), closest.end(), [&](const ServerDevice& a, const ServerDevice& b) {
        return DeviceNearness(given, a) < DeviceNearness(given, b);
    });
    if (closest.size() > kClosestNames) closest.resize(kClosestNames);
    return closest;
}

// The devices whose full name is the given one; failing that, the one whose node name is.
std::vector<ServerDevice> Matches(const std::string& given, const std::vector<ServerDevice>& devices) {
    std::vector<ServerDevice> matches;
    for (const ServerDevice& device : devices) {
        if (device.fullName == given) matches.push_back(device);
    }
    if (!matches.empty()) return matches;
    for (const ServerDevice& device : devices) {
        if (device.nodeName == given) matches.push_back(device);
    }
    return matches;
}

}  // namespace

NameChoice ChooseDevice(const std::string& given, const std::vector<ServerDevice>& sameKind,
                        const std::vector<ServerDevice>& otherKind) {
    NameChoice choice;
    std::vector<ServerDevice> matches = Matches(given, sameKind);
    if (matches.size() == 1) {
        choice.match = NameMatch::One;
        choice.device = matches.front();
    } else if (matches.size() > 1) {
        choice.match = NameMatch::Several;
        choice.others = matches;
    } else if (std::vector<ServerDevice> other = Matches(given, otherKind); !other.empty()) {
        choice.match = NameMatch::OtherKind;
        choice.device = other.front();
    } else {
        choice.match = NameMatch::None;
        choice.others = Closest(given, sameKind);
    }
    return choice;
}
