// The built program on a private PipeWire desktop, where it joins the two devices by links in
// PipeWire's graph: the links go with the program however it ends, a link that another client
// removes is made again, and the session manager leaves them alone while the program runs.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "expected_console_text.h"
#include "private_pipewire.h"
#include "program_session.h"
#include "pty_process.h"
#include "scripted_devices.h"
#include "server_recorder.h"
#include "subprocess.h"
#include "tone_analysis.h"

namespace {

using namespace std::chrono_literals;
using test_support::kPromptLine;
using test_support::PtyProcess;

const int RATE = 48000;
// The tone is played at half of full scale.
const int HEARD_LEVEL = static_cast<int>(0.5 * 32767 / std::sqrt(2.0) / 4);
const std::string STATUS = "audio-passthrough: ";
// WirePlumber suspends a node left idle this long.
const auto SESSION_MANAGER_IDLE_TIME = 5s;

class ProgramLinksTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.PlayTone("feed", 1000));
        test_support::PtyOptions options = test_support::SoundServerProgramOptions(devices_, server_);
        program_ = std::make_unique<PtyProcess>(std::vector<std::string>{AUDIO_PASSTHROUGH_PATH}, options);
        ASSERT_TRUE(program_->WaitForStdout(kPromptLine)) << program_->StandardOutput() << program_->TerminalOutput();
        ASSERT_EQ(MicrophoneLinks(), 2u);
    }

    // Links that leave the microphone's ports: only the program makes them.
    size_t MicrophoneLinks() const {
        std::vector<std::string> links = server_.Links();
        return std::count_if(links.begin(), links.end(),
                             [](const std::string& link) { return link.rfind("frontmic:", 0) == 0; });
    }

    // Checks done every few milliseconds, reading the program's output meanwhile.
    bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = test_support::kGenerousWait) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            program_->Pump(20ms);
        }
        return true;
    }

    bool WaitForMicrophoneLinks(size_t count) {
        return PollUntil([&] { return MicrophoneLinks() == count; }, 5s);
    }

    // A fresh recording of the speakers hears the tone within a bounded time.
    bool SpeakersPlayTheTone() {
        std::string path = devices_.FileNamed("speakers-" + std::to_string(++recordings_) + ".raw");
        test_support::ServerRecorder recorder("speakers.monitor", path, server_.Environment(), RATE);
        return PollUntil([&] {
            test_support::Samples heard = test_support::ReadSamples(path);
            return test_support::FirstSoundAt(heard, HEARD_LEVEL) < heard.size();
        });
    }

    size_t StatusLines() const {
        const std::string& output = program_->TerminalOutput();
        size_t count = 0;
        for (size_t at = output.find(STATUS); at != std::string::npos; at = output.find(STATUS, at + 1)) ++count;
        return count;
    }

    void ExpectAKeyEndsTheRun() {
        program_->Type("k");
        EXPECT_TRUE(program_->WaitForExit().Exited(0)) << program_->TerminalOutput();
        EXPECT_EQ(program_->StandardOutput(), test_support::TypicalRunOutput());
        EXPECT_TRUE(WaitForMicrophoneLinks(0));
    }

    test_support::PrivatePipeWire server_;
    test_support::ScriptedDevices devices_;
    std::unique_ptr<PtyProcess> program_;
    int recordings_ = 0;
};

TEST_F(ProgramLinksTest, KilledTheProgramLeavesNoLinkBehind) {
    program_->Signal(SIGKILL);
    EXPECT_TRUE(program_->WaitForExit().KilledBy(SIGKILL));
    EXPECT_TRUE(WaitForMicrophoneLinks(0)) << MicrophoneLinks() << " links left";
}

TEST_F(ProgramLinksTest, ALinkThatAnotherClientRemovesIsMadeAgain) {
    ASSERT_EQ(test_support::Run({"pw-link", "--disconnect", "frontmic:capture_FL", "speakers:playback_FL"},
                                server_.Environment()),
              0);
    ASSERT_TRUE(program_->WaitFor(STATUS + "sound stopped: the link from Front Mic (IDT High Definition Audio CODEC) "
                                           "to Speakers/HP (IDT High Definition Audio CODEC) was removed\r\n"))
        << program_->TerminalOutput();
    ASSERT_TRUE(program_->WaitFor(STATUS + "sound resumed\r\n")) << program_->TerminalOutput();
    EXPECT_EQ(MicrophoneLinks(), 2u);
    EXPECT_TRUE(SpeakersPlayTheTone());
    ExpectAKeyEndsTheRun();
}

TEST_F(ProgramLinksTest, TheSessionManagerLeavesTheLinksAlonePastItsIdleTime) {
    program_->Pump(SESSION_MANAGER_IDLE_TIME + 2s);
    EXPECT_EQ(StatusLines(), 0u) << program_->TerminalOutput();
    EXPECT_EQ(MicrophoneLinks(), 2u);
    EXPECT_TRUE(SpeakersPlayTheTone());
    ExpectAKeyEndsTheRun();
}

}  // namespace
