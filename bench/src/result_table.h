// The benchmark's table and the program's targets, worked out from the measured figures.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tool_measurement.h"

struct BenchResults {
    ToolFigures methodError;
    ToolFigures ours;
    std::vector<ToolFigures> peers;
    std::optional<size_t> pacatPair;  // the peer whose processor time ours is held to
    // On PipeWire, the peer that plays in the graph's own cycle (pw-loopback), whose delay ours
    // is held to.
    std::optional<size_t> graphLoopback;
};

// The peer with the lowest median among those that passed at least half of their clicks.
std::optional<size_t> FastestPeer(const BenchResults& results);

void PrintTable(std::ostream& out, const BenchResults& results);

void PrintTargets(std::ostream& out, const BenchResults& results, double clicksSeconds);

// Whether the measurement could be made: the microphone heard every click, the same source
// recorded twice paired every click, and every peer passed sound. Says why not.
bool MethodHeld(const BenchResults& results, size_t clicksPlayed, std::string* why);

// Whether the same source recorded twice agreed within a millisecond.
bool MethodErrorIsSmall(const BenchResults& results);
