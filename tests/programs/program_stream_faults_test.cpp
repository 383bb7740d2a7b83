// The built program on a private sound server, PulseAudio and PipeWire, that breaks while sound
// flows: the microphone taken away, the server killed. The program neither crashes nor writes anything more on
// standard output; it says on standard error why the sound stopped, starts the sound again
// when the device or the server is back, and a key still ends it with status 0 and the
// terminal as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "expected_console_text.h"
#include "private_sound_server.h"
#include "program_session.h"
#include "pty_process.h"
#include "scripted_devices.h"
#include "server_recorder.h"
#include "tone_analysis.h"

namespace {

using namespace std::chrono_literals;
using test_support::kPromptLine;
using test_support::PtyProcess;

const int RATE = 48000;
// The tone is played at half of full scale.
const int HEARD_LEVEL = static_cast<int>(0.5 * 32767 / std::sqrt(2.0) / 4);

const std::string CAPTURE_DEVICE = "Front Mic (IDT High Definition Audio CODEC)";
const std::string CAPTURE_MODULE_ARGUMENTS =
    "source_name=frontmic master=feed.monitor "
    "source_properties=\"device.description='Front Mic (IDT High Definition Audio CODEC)'\"";
const std::string STOPPED = "audio-passthrough: sound stopped: ";
const std::string RESUMED = "audio-passthrough: sound resumed";

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class ProgramStreamFaultTest : public testing::TestWithParam<test_support::SoundServerKind> {
protected:
    void SetUp() override {
        PlayTone();
        test_support::PtyOptions options = test_support::SoundServerProgramOptions(devices_, *server_);
        program_ = std::make_unique<PtyProcess>(std::vector<std::string>{AUDIO_PASSTHROUGH_PATH}, options);
        ASSERT_TRUE(program_->WaitForStdout(kPromptLine)) << program_->StandardOutput() << program_->TerminalOutput();
        ASSERT_TRUE(SpeakersPlayTheTone());
    }

    // Played so that no client of the test can falter (see PlayTone).
    void PlayTone() { ASSERT_TRUE(server_->PlayTone("feed", 1000)); }

    // A fresh recording of the speakers hears the tone within a bounded time; the program's
    // output is read meanwhile.
    bool SpeakersPlayTheTone() {
        std::string path = devices_.FileNamed("speakers-" + std::to_string(++recordings_) + ".raw");
        test_support::ServerRecorder recorder("speakers.monitor", path, server_->Environment(), RATE);
        auto deadline = std::chrono::steady_clock::now() + test_support::kGenerousWait;
        while (std::chrono::steady_clock::now() < deadline) {
            test_support::Samples heard = test_support::ReadSamples(path);
            if (test_support::FirstSoundAt(heard, HEARD_LEVEL) < heard.size()) return true;
            program_->Pump(20ms);
        }
        return false;
    }

    std::string CaptureModule() const {
        std::string modules;
        server_->Pactl({"list", "short", "modules"}, &modules);
        size_t remap = modules.find("module-remap-source");
        if (remap == std::string::npos) return "";
        std::string line = modules.substr(modules.rfind('\n', remap) + 1);
        return line.substr(0, line.find('\t'));
    }

    // A key ends the run as usual: status 0, nothing on standard output after the prompt,
    // the terminal's modes as they were.
    void ExpectAKeyEndsTheRun() {
        program_->Type("k");
        EXPECT_TRUE(program_->WaitForExit().Exited(0)) << program_->TerminalOutput();
        EXPECT_EQ(program_->StandardOutput(), test_support::TypicalRunOutput());
        EXPECT_TRUE(test_support::SameModes(program_->TerminalModes(), program_->InitialModes()));
    }

    std::unique_ptr<test_support::PrivateSoundServer> server_ = test_support::StartSoundServer(GetParam());
    test_support::ScriptedDevices devices_;
    std::unique_ptr<PtyProcess> program_;
    int recordings_ = 0;
};

TEST_P(ProgramStreamFaultTest, MicrophoneTakenAwayStopsTheSoundAndItsReturnStartsItAgain) {
    std::string module = CaptureModule();
    ASSERT_FALSE(module.empty());
    ASSERT_EQ(server_->Pactl({"unload-module", module}), 0);
    ASSERT_TRUE(program_->WaitFor(STOPPED + CAPTURE_DEVICE + " was removed\r\n")) << program_->TerminalOutput();

    ASSERT_EQ(server_->Pactl({"load-module", "module-remap-source", CAPTURE_MODULE_ARGUMENTS}), 0);
    ASSERT_TRUE(program_->WaitFor(RESUMED + "\r\n")) << program_->TerminalOutput();
    EXPECT_TRUE(SpeakersPlayTheTone());
    EXPECT_EQ(Count(program_->TerminalOutput(), "audio-passthrough: "), 2u) << program_->TerminalOutput();
    ExpectAKeyEndsTheRun();
}

TEST_P(ProgramStreamFaultTest, ServerKilledStopsTheSoundAndItsRestartStartsItAgain) {
    server_->Kill();
    ASSERT_TRUE(program_->WaitFor(STOPPED)) << program_->TerminalOutput();
    program_->Pump(1s);
    server_->Start();
    PlayTone();
    ASSERT_TRUE(program_->WaitFor(RESUMED + "\r\n")) << program_->TerminalOutput();
    EXPECT_TRUE(SpeakersPlayTheTone());
    EXPECT_EQ(Count(program_->TerminalOutput(), "audio-passthrough: "), 2u) << program_->TerminalOutput();
    ExpectAKeyEndsTheRun();
}

TEST_P(ProgramStreamFaultTest, ServerThatStaysAwayLeavesTheProgramWaitingForItsKey) {
    server_->Kill();
    ASSERT_TRUE(program_->WaitFor(STOPPED)) << program_->TerminalOutput();
    // Long enough for several attempts to find the devices again.
    program_->Pump(3s);
    EXPECT_EQ(Count(program_->TerminalOutput(), "audio-passthrough: "), 1u) << program_->TerminalOutput();
    ExpectAKeyEndsTheRun();
}

INSTANTIATE_TEST_SUITE_P(Servers, ProgramStreamFaultTest, testing::ValuesIn(test_support::AllSoundServers()),
                         test_support::SoundServerName());

}  // namespace
