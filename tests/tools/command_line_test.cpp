// The devices command's forms: nothing, --use with two names, --use-none, --help; anything else
// is a misuse rather than a listing, so that a name left out is never taken for one given.
#include "tools/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/route_table.h"
#include "tools/naming_command.h"

namespace {

struct LineCase {
    const char* label;
    std::vector<std::string> arguments;
    DevicesCommand command;
    std::string capture;
    std::string render;
};

void PrintTo(const LineCase& line, std::ostream* out) { *out << line.label; }

class CommandLineTest : public testing::TestWithParam<LineCase> {};

const LineCase LINE_CASES[] = {
    {"Nothing", {}, DevicesCommand::List, "", ""},
    {"Use", {"--use", "USB Microphone", "Headphones"}, DevicesCommand::Use, "USB Microphone", "Headphones"},
    {"UseNamesAsTyped", {"--use", " --use-none", ""}, DevicesCommand::Use, " --use-none", ""},
    {"UseNone", {"--use-none"}, DevicesCommand::UseNone, "", ""},
    {"Help", {"--help"}, DevicesCommand::Help, "", ""},
    {"UseWithOneName", {"--use", "USB Microphone"}, DevicesCommand::Misuse, "", ""},
    {"UseWithThreeNames", {"--use", "a", "b", "c"}, DevicesCommand::Misuse, "", ""},
    {"UseNoneWithAName", {"--use-none", "a"}, DevicesCommand::Misuse, "", ""},
    {"UnknownOption", {"--list"}, DevicesCommand::Misuse, "", ""},
    {"NameWithoutOption", {"USB Microphone"}, DevicesCommand::Misuse, "", ""},
};

TEST_P(CommandLineTest, ReadsTheForm) {
    const LineCase& expected = GetParam();
    std::vector<std::string> words = {"audio-passthrough-devices"};
    words.insert(words.end(), expected.arguments.begin(), expected.arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    CommandLine line = ReadCommandLine(static_cast<int>(words.size()), argv.data());
    EXPECT_EQ(line.command, expected.command);
    EXPECT_EQ(line.capture, expected.capture);
    EXPECT_EQ(line.render, expected.render);
}

INSTANTIATE_TEST_SUITE_P(Forms, CommandLineTest, testing::ValuesIn(LINE_CASES),
                         [](const testing::TestParamInfo<LineCase>& info) { return info.param.label; });

// The program compares the first 31 units of a device's full name with its own names.
TEST(MadeDeviceNamesTest, BeginWithTheNamesTheProgramLooksFor) {
    std::u16string capture(CAPTURE_DEVICE_NAME), render(RENDER_DEVICE_NAME);
    EXPECT_EQ(std::string(CAPTURE_FULL_NAME).substr(0, 31), std::string(capture.begin(), capture.end()));
    EXPECT_EQ(std::string(RENDER_FULL_NAME).substr(0, 31), std::string(render.begin(), render.end()));
}

}  // namespace
