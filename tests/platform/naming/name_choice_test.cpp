// A name selects a device only by an exact match of its full name or its node name; otherwise
// the choice says why, with the names a user most likely meant.
#include "naming/name_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::vector<ServerDevice> SOURCES = {
    {"Monitor of Feed", "feed.monitor"},
    {"USB Microphone", "alsa_input.usb-mic"},
    {"Monitor of Headphones", "headphones.monitor"},
    {"Webcam", "alsa_input.webcam"},
    {"Twin", "twin_a"},
    {"Twin", "twin_b"},
};
const std::vector<ServerDevice> SINKS = {
    {"Feed", "feed"},
    {"Headphones", "headphones"},
};

struct ChoiceCase {
    const char* label;
    std::string given;
    NameMatch match;
    // The device chosen (One, OtherKind), the nearest of the closest (None), or the devices
    // that share the name (Several), by their node names.
    std::vector<std::string> nodeNames;
};

void PrintTo(const ChoiceCase& choice, std::ostream* out) { *out << choice.label; }

class NameChoiceTest : public testing::TestWithParam<ChoiceCase> {};

const ChoiceCase CHOICE_CASES[] = {
    {"FullName", "USB Microphone", NameMatch::One, {"alsa_input.usb-mic"}},
    {"NodeName", "alsa_input.usb-mic", NameMatch::One, {"alsa_input.usb-mic"}},
    {"MonitorIsACaptureDevice", "Monitor of Headphones", NameMatch::One, {"headphones.monitor"}},
    // Letter case and spaces count.
    {"OtherCase", "usb microphone", NameMatch::None, {"alsa_input.usb-mic"}},
    {"TrailingSpace", "USB Microphone ", NameMatch::None, {"alsa_input.usb-mic"}},
    // A name that holds what was given, or is held in it, comes first, however far in edits:
    // "Twin" is nearer "USB" in edits than "USB Microphone" is.
    {"Part", "USB", NameMatch::None, {"alsa_input.usb-mic"}},
    {"Typo", "Webcma", NameMatch::None, {"alsa_input.webcam"}},
    {"Monitor", "Monitor of Headphone", NameMatch::None, {"headphones.monitor"}},
    {"RenderDevice", "Headphones", NameMatch::OtherKind, {"headphones"}},
    {"RenderNodeName", "feed", NameMatch::OtherKind, {"feed"}},
    {"SharedFullName", "Twin", NameMatch::Several, {"twin_a", "twin_b"}},
    {"OneOfTheSharedByNodeName", "twin_b", NameMatch::One, {"twin_b"}},
};

std::vector<std::string> NodeNamesOf(const NameChoice& choice) {
    if (choice.match == NameMatch::One || choice.match == NameMatch::OtherKind) return {choice.device.nodeName};
    if (choice.match == NameMatch::None) return {choice.others.front().nodeName};
    std::vector<std::string> names;
    for (const ServerDevice& device : choice.others) names.push_back(device.nodeName);
    return names;
}

TEST_P(NameChoiceTest, SelectsByExactNameOrSaysWhyNot) {
    const ChoiceCase& expected = GetParam();
    NameChoice choice = ChooseDevice(expected.given, SOURCES, SINKS);
    ASSERT_EQ(choice.match, expected.match);
    EXPECT_EQ(NodeNamesOf(choice), expected.nodeNames);
    if (choice.match == NameMatch::None) {
        EXPECT_EQ(choice.others.size(), kClosestNames);
    }
}

INSTANTIATE_TEST_SUITE_P(Names, NameChoiceTest, testing::ValuesIn(CHOICE_CASES),
                         [](const testing::TestParamInfo<ChoiceCase>& info) { return info.param.label; });

TEST(NameChoiceTest, AKindWithoutDevicesOffersNoNames) {
    NameChoice choice = ChooseDevice("USB Microphone", {}, SINKS);
    EXPECT_EQ(choice.match, NameMatch::None);
    EXPECT_TRUE(choice.others.empty());
}

}  // namespace
