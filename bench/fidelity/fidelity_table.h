// The fidelity benchmark's tables for one rate of the devices, and the program's targets.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "fidelity_run.h"

struct RateResults {
    int rate = 0;
    SteadyFigures floor;
    SteadyFigures ours;
    std::vector<SteadyFigures> runs;  // the program's runs of the tones, each a new start: ours first
    std::vector<SteadyFigures> peers;
    std::optional<size_t> pacatPair;  // the peer whose processor time ours is held to
    std::vector<StartsFigures> starts;  // ours first
};

// Each tool's SINAD, level and pitch at each tone.
void PrintToneTable(std::ostream& out, const RateResults& results);

// Processor time over the steady part, with the server's share: what the server spends over
// its own for the floor (the same recording and player, no tool).
void PrintProcessorTable(std::ostream& out, const RateResults& results);

void PrintStartsTable(std::ostream& out, const RateResults& results);

// Over the program's runs: each tone's least median, the median of the medians, and the least
// window.
void PrintRunsTable(std::ostream& out, const RateResults& results);

void PrintTargets(std::ostream& out, const RateResults& results);

// Whether the measurement could be made: the floor and every peer carried every tone. Says
// why not.
bool MethodHeld(const RateResults& results, std::string* why);
