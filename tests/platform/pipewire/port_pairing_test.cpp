// Which output feeds which input when two nodes are joined: by channel position, a mono
// microphone to every speaker, and in order where the two share no position.
#include "pipewire/port_pairing.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<size_t, size_t>>;

// Each pair is an output's index and then an input's, both from 0. The vectors are compared
// element by element, so the order of the pairs counts too.
struct PairingCase {
    const char* title;
    std::vector<std::string> outputs;
    std::vector<std::string> inputs;
    Pairs pairs;
};

TEST(PortPairingTest, PairsByPositionMonoToEveryInputAndInOrderWhereNoneIsShared) {
    // With outputs FR, FL and inputs FL, FR, output 0 goes to input 1 and output 1 to input 0.
    // Only a single output spreads: stereo into one MONO input shares no position, pairs in order
    // and stops after {0, 0}. Likewise AUX2 stays unpaired, as there are three outputs for two
    // inputs.
    const PairingCase cases[] = {
        {"stereo to stereo", {"FL", "FR"}, {"FL", "FR"}, {{0, 0}, {1, 1}}},
        {"stereo to stereo listed the other way", {"FR", "FL"}, {"FL", "FR"}, {{0, 1}, {1, 0}}},
        {"mono to stereo", {"MONO"}, {"FL", "FR"}, {{0, 0}, {0, 1}}},
        {"one unnamed port to surround", {""}, {"FL", "FR", "FC", "LFE"}, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
        {"stereo to surround", {"FL", "FR"}, {"FL", "FR", "FC", "LFE", "RL", "RR"}, {{0, 0}, {1, 1}}},
        {"surround to stereo", {"FL", "FR", "FC", "LFE"}, {"FL", "FR"}, {{0, 0}, {1, 1}}},
        {"stereo to mono", {"FL", "FR"}, {"MONO"}, {{0, 0}}},
        {"numbered ports", {"AUX0", "AUX1", "AUX2"}, {"AUX8", "AUX9"}, {{0, 0}, {1, 1}}},
        {"unnamed ports", {"", ""}, {"", ""}, {{0, 0}, {1, 1}}},
        {"no inputs", {"FL", "FR"}, {}, {}},
        {"no outputs", {}, {"FL", "FR"}, {}},
    };
    for (const PairingCase& pairing : cases) {
        SCOPED_TRACE(pairing.title);
        EXPECT_EQ(PairPorts(pairing.outputs, pairing.inputs), pairing.pairs);
    }
}

}  // namespace
