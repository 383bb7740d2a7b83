// Which output port feeds which input port when two nodes are joined, by the channel position
// each port carries ("FL", "FR", "MONO", ...; empty where a port names none).
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// Pairs of (output index, input index). One output (a mono microphone) feeds every input.
// Otherwise each output feeds the inputs of its own position; where no position is shared at
// all, the ports are paired in their order, as a patchbay joins two nodes.
std::vector<std::pair<size_t, size_t>> PairPorts(const std::vector<std::string>& outputs,
                                                 const std::vector<std::string>& inputs);
