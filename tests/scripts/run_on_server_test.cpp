// scripts/run-built where a sound server answers, on a private PulseAudio and a private PipeWire.
// With no device by a name the program looks for, it first writes the listing's lines that say
// so and the one devices command that names the server's default source and sink; run as
// written, that command gives the program both its devices. With the names, it adds nothing.
// Either way the program's own output is as it writes it, to the byte.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "expected_console_text.h"
#include "private_sound_server.h"
#include "program_session.h"
#include "scripted_devices.h"
#include "subprocess.h"

namespace {

using test_support::PrivateSoundServer;
using test_support::SoundServerKind;

const std::string CAPTURE_LINES =
    "Capture devices, the program takes the first one named \"Front Mic (IDT High Definition \":\n"
    "  no device has that name\n";
const std::string RENDER_LINES =
    "Render devices, the program takes the first one named \"Speakers/HP (IDT High Definitio\":\n"
    "  no device has that name\n";
const std::string USE_INTRODUCTION = "run: give the server's default source and sink those names, then run again:\n";

// A server without one name or both, its defaults as a desktop has them, and the listing's lines
// that the script writes for it.
struct UnnamedCase {
    const char* label;
    std::string devices;
    const char* defaultSource;
    const char* defaultSink;
    std::string lines;
};

const UnnamedCase UNNAMED_CASES[] = {
    {"NeitherName", PrivateSoundServer::OtherNamedDevices(), "usbmic", "headphones", CAPTURE_LINES + RENDER_LINES},
    {"OnlyTheMicrophonesName",
     "load-module module-null-sink sink_name=feed sink_properties=device.description=Feed\n"
     "load-module module-remap-source source_name=frontmic master=feed.monitor "
     "source_properties=\"device.description='Front Mic (IDT High Definition Audio CODEC)'\"\n"
     "load-module module-null-sink sink_name=headphones sink_properties=\"device.description='Headphones'\"\n",
     "frontmic", "headphones", RENDER_LINES},
};

void PrintTo(const UnnamedCase& unnamed, std::ostream* out) { *out << unnamed.label; }

struct CommandRun {
    int status = -1;
    std::string output;
    std::string errors;
};

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The line of the text that follows the part, or "" where none does.
std::string LineAfter(const std::string& text, const std::string& part) {
    size_t at = text.find(part);
    if (at == std::string::npos) return "";
    at += part.size();
    return text.substr(at, text.find('\n', at) - at);
}

class RunOnServerTest : public testing::Test {
protected:
    virtual SoundServerKind Kind() const = 0;

    void StartServer(const std::string& devices) {
        server_ = test_support::StartSoundServer(Kind(), devices);
        environment_ = test_support::SoundServerProgramEnvironment(files_, *server_);
    }

    // Run with no standard input, as CI runs it, standard error kept apart.
    CommandRun RunCommand(const std::vector<std::string>& command) const {
        std::string errorsPath = files_.FileNamed("errors.txt");
        std::vector<std::string> line = {"sh", "-c", "errors=$1; shift; exec \"$@\" 2>\"$errors\"", "sh", errorsPath};
        line.insert(line.end(), command.begin(), command.end());
        CommandRun run;
        run.status = test_support::Run(line, environment_, &run.output);
        run.errors = ReadFile(errorsPath);
        return run;
    }

    CommandRun RunScript() const { return RunCommand({AP_RUN_BUILT, AP_BUILD_DIR}); }

    // The server's answer, without its line break.
    std::string Ask(const std::vector<std::string>& arguments) const {
        std::string answer;
        EXPECT_EQ(server_->Pactl(arguments, &answer), 0);
        return answer.substr(0, answer.find('\n'));
    }

    test_support::ScriptedDevices files_;
    std::unique_ptr<PrivateSoundServer> server_;
    std::vector<std::string> environment_;
};

class RunOnUnnamedServerTest : public RunOnServerTest,
                                public testing::WithParamInterface<std::tuple<SoundServerKind, UnnamedCase>> {
protected:
    SoundServerKind Kind() const override { return std::get<0>(GetParam()); }
};

TEST_P(RunOnUnnamedServerTest, FirstGivesTheCommandThatNamesTheDefaultDevices) {
    const UnnamedCase& unnamed = std::get<1>(GetParam());
    StartServer(unnamed.devices);
    ASSERT_EQ(server_->Pactl({"set-default-source", unnamed.defaultSource}), 0);
    ASSERT_EQ(server_->Pactl({"set-default-sink", unnamed.defaultSink}), 0);
    ASSERT_EQ(Ask({"get-default-source"}), unnamed.defaultSource);
    ASSERT_EQ(Ask({"get-default-sink"}), unnamed.defaultSink);

    CommandRun run = RunScript();
    CommandRun program = RunCommand({AP_BUILD_DIR "/audio-passthrough"});
    EXPECT_EQ(run.status, program.status);
    EXPECT_EQ(run.output, program.output);
    const std::string useLine =
        AP_DEVICES_COMMAND " --use \"" + std::string(unnamed.defaultSource) + "\" \"" + unnamed.defaultSink + "\"";
    EXPECT_EQ(run.errors, unnamed.lines + USE_INTRODUCTION + useLine + "\n" + program.errors);

    // The command, run as written, names the two, and the next run adds nothing.
    CommandRun use = RunCommand({"sh", "-c", LineAfter(run.errors, USE_INTRODUCTION)});
    ASSERT_EQ(use.status, 0) << use.errors;
    CommandRun named = RunScript();
    EXPECT_EQ(named.status, 0);
    EXPECT_EQ(named.errors, "");
    EXPECT_EQ(named.output, test_support::TypicalRunOutput());
}

INSTANTIATE_TEST_SUITE_P(Servers, RunOnUnnamedServerTest,
                         testing::Combine(testing::ValuesIn(test_support::AllSoundServers()), testing::ValuesIn(UNNAMED_CASES)),
                         [](const testing::TestParamInfo<std::tuple<SoundServerKind, UnnamedCase>>& info) {
                             return std::string(test_support::NameOf(std::get<0>(info.param))) + std::get<1>(info.param).label;
                         });

class RunOnNamedServerTest : public RunOnServerTest, public testing::WithParamInterface<SoundServerKind> {
protected:
    SoundServerKind Kind() const override { return GetParam(); }
};

TEST_P(RunOnNamedServerTest, AddsNothing) {
    StartServer(PrivateSoundServer::StandardDevices());
    CommandRun run = RunScript();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output, test_support::TypicalRunOutput());
}

INSTANTIATE_TEST_SUITE_P(Servers, RunOnNamedServerTest, testing::ValuesIn(test_support::AllSoundServers()),
                         test_support::SoundServerName());

}  // namespace
