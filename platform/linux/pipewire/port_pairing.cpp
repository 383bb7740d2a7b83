#include "pipewire/port_pairing.h"

#include <algorithm>

std::vector<std::pair<size_t, size_t>> PairPorts(const std::vector<std::string>& outputs,
                                                 const std::vector<std::string>& inputs) {
    std::vector<std::pair<size_t, size_t>> pairs;
    if (outputs.size() == 1) {
        for (size_t input = 0; input < inputs.size(); ++input) pairs.emplace_back(0, input);
        return pairs;
    }
    for (size_t output = 0; output < outputs.size(); ++output) {
        if (outputs[output].empty()) continue;
        for (size_t input = 0; input < inputs.size(); ++input) {
            if (inputs[input] == outputs[output]) pairs.emplace_back(output, input);
        }
    }
    if (!pairs.empty()) return pairs;
    for (size_t index = 0; index < std::min(outputs.size(), inputs.size()); ++index) pairs.emplace_back(index, index);
    return pairs;
}
