// The module arguments carry the server's own name of a device between quotes, which PulseAudio
// and pipewire-pulse read alike only without quotes and backslashes; a name that would be read
// as something else is refused. Only the modules made here are taken for ours.
#include "naming/module_arguments.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct MasterCase {
    const char* label;
    std::string nodeName;
    bool accepted;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MasterCase; failures then show the label instead of raw bytes.
void PrintTo(const MasterCase& master, std::ostream* out) { *out << master.label; }

class MasterNameTest : public testing::TestWithParam<MasterCase> {};

// The NotAscii literal is in two pieces because a hex escape takes in every hex digit that
// follows: written as one, \xBC would swallow the c of "che".
const MasterCase MASTER_CASES[] = {
    {"SoundCard", "alsa_input.pci-0000_00_1b.0.analog-stereo", true},
    {"Monitor", "alsa_output.usb-Generic-00.analog-stereo.monitor", true},
    {"Bluetooth", "bluez_output.00_1B_66_AA_BB_CC.1", true},
    {"SpacesAndColons", "my phones: left", true},
    {"DoubleQuote", "a\"b", false},
    {"SingleQuote", "it's", false},
    // PulseAudio drops a backslash that pipewire-pulse keeps.
    {"Backslash", "a\\b", false},
    {"LineFeed", "a\nload-module module-null-sink", false},
    {"Delete", "a\x7F", false},
    {"NotAscii", "K\xC3\xBC" "che", false},
    {"Empty", "", false},
    // A number is read as the index of another device.
    {"Number", "42", false},
    {"DefaultStandIn", "@DEFAULT_SOURCE@", false},
};

TEST_P(MasterNameTest, OnlyANameBothServersReadAsItIsCanBeAMaster) {
    EXPECT_EQ(CanBeMaster(GetParam().nodeName), GetParam().accepted);
}

// Labels become part of the test names, so each must be unique within its table and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Names, MasterNameTest, testing::ValuesIn(MASTER_CASES),
                         [](const testing::TestParamInfo<MasterCase>& info) { return info.param.label; });

TEST(ModuleArgumentsTest, TheMasterAndTheFullNameAreEachQuoted) {
    // Two levels of quotes are expected: the whole property list stands in double quotes, and the
    // description within it in single quotes, so that its spaces and brackets stay one value.
    EXPECT_EQ(MadeSourceArguments("my mic", "Front Mic (IDT High Definition Audio CODEC)"),
              "source_name=audio_passthrough_capture master=\"my mic\" "
              "source_properties=\"device.description='Front Mic (IDT High Definition Audio CODEC)'\"");
    EXPECT_EQ(MadeSinkArguments("headphones", "Speakers/HP (IDT High Definition Audio CODEC)"),
              "sink_name=audio_passthrough_render master=\"headphones\" "
              "sink_properties=\"device.description='Speakers/HP (IDT High Definition Audio CODEC)'\"");
}

// A module as the server lists it: its name, its argument string, and whether it must be
// recognised.
struct ModuleCase {
    const char* label;
    std::string module;
    std::string arguments;
    bool ours;
};

void PrintTo(const ModuleCase& module, std::ostream* out) { *out << module.label; }

class MadeModuleTest : public testing::TestWithParam<ModuleCase> {};

// Module name and device name have to agree. ALongerName starts with our source name, so a bare
// prefix comparison would wrongly accept audio_passthrough_capture2; OurNameElsewhere has the
// right name, but as the master. The accepted rows take their arguments from the functions that
// make them, so a change of format that recognition doesn't follow fails here.
const ModuleCase MODULE_CASES[] = {
    {"OurSource", "module-remap-source", MadeSourceArguments("mic", "Mic"), true},
    {"OurSink", "module-remap-sink", MadeSinkArguments("speakers", "Speakers"), true},
    {"AnotherRemapSource", "module-remap-source", "source_name=frontmic master=mic", false},
    {"ALongerName", "module-remap-source", "source_name=audio_passthrough_capture2 master=mic", false},
    {"OurNameElsewhere", "module-remap-source", "master=audio_passthrough_capture", false},
    {"OurSourceNameOnASink", "module-remap-sink", MadeSourceArguments("mic", "Mic"), false},
    {"AnotherModule", "module-null-sink", "sink_name=audio_passthrough_render ", false},
};

TEST_P(MadeModuleTest, OnlyTheModulesMadeHereAreOurs) {
    EXPECT_EQ(IsMadeModule(GetParam().module, GetParam().arguments), GetParam().ours);
}

INSTANTIATE_TEST_SUITE_P(Modules, MadeModuleTest, testing::ValuesIn(MODULE_CASES),
                         [](const testing::TestParamInfo<ModuleCase>& info) { return info.param.label; });

}  // namespace
