// The whole program against a private sound server, PulseAudio and PipeWire, whose devices have
// the program's names or were given them by audio-passthrough-devices --use: a tone played into
// the microphone, stereo or mono, is heard on both speakers while the program runs, the console
// shows the typical run, and a key ends it cleanly with nothing of it left on the server.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "expected_console_text.h"
#include "machine_pauses.h"
#include "private_sound_server.h"
#include "program_session.h"
#include "private_pipewire.h"
#include "pty_process.h"
#include "scripted_devices.h"
#include "server_recorder.h"
#include "subprocess.h"
#include "tone_analysis.h"

namespace {

using test_support::kPromptLine;
using test_support::PtyProcess;

const int RATE = 48000;
// The speakers' two channels, each recorded apart.
const int CHANNELS = 2;
const double TONE_FREQUENCY = 1000;
// The tone is played at half of full scale.
const double TONE_RMS = 0.5 * 32767 / std::sqrt(2.0);
// Listened to for this long where the machine did not pause, and for no longer than the most.
const std::chrono::milliseconds LISTENING_TIME{3000};
const std::chrono::milliseconds MOST_LISTENING_TIME{15000};
// How far the time a tenth was heard may be off: the recorder's own delay, and sound it lost in a pause.
const std::chrono::milliseconds PAUSE_MARGIN{150};
// Around a pause, the tenths that hold it are left unjudged.
const std::chrono::milliseconds UNJUDGED_AROUND_PAUSE = PAUSE_MARGIN + std::chrono::milliseconds(100);

// The recorder has written a sample of at least that size on its first channel.
bool WaitUntilRecorded(const std::string& path, int level) {
    auto deadline = std::chrono::steady_clock::now() + test_support::kGenerousWait;
    while (std::chrono::steady_clock::now() < deadline) {
        test_support::Samples samples = test_support::ChannelOf(test_support::ReadSamples(path), CHANNELS, 0);
        if (test_support::FirstSoundAt(samples, level) < samples.size()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The server's clients, streams and their properties, as text.
std::string ServerObjects(const test_support::PrivateSoundServer& server) {
    std::string all;
    for (const char* kind : {"clients", "sink-inputs", "source-outputs"}) {
        std::string listed;
        server.Pactl({"list", kind}, &listed);
        all += listed;
    }
    return all;
}

// The server's devices, and how they come by the names the program looks for.
enum class Naming {
    // Made with them.
    BuiltIn,
    // Made with them, the microphone of one channel, and what feeds it too, so that the tone
    // reaches it as it was played, not mixed down by the server.
    MonoMicrophone,
    // Named "USB Microphone" and "Headphones", and given them by the devices command.
    ByTheDevicesCommand,
};

struct PassthroughCase {
    test_support::SoundServerKind server;
    Naming naming;
};

std::string NameOf(const testing::TestParamInfo<PassthroughCase>& info) {
    const char* naming[] = {"", "MonoMicrophone", "NamedByTheDevicesCommand"};
    return std::string(test_support::NameOf(info.param.server)) + naming[static_cast<int>(info.param.naming)];
}

std::vector<PassthroughCase> AllCases() {
    std::vector<PassthroughCase> cases;
    for (Naming naming : {Naming::BuiltIn, Naming::MonoMicrophone, Naming::ByTheDevicesCommand}) {
        for (test_support::SoundServerKind server : test_support::AllSoundServers()) cases.push_back({server, naming});
    }
    return cases;
}

std::string DevicesOf(Naming naming) {
    if (naming == Naming::ByTheDevicesCommand) return test_support::PrivateSoundServer::OtherNamedDevices();
    std::string devices = test_support::PrivateSoundServer::StandardDevices();
    if (naming == Naming::BuiltIn) return devices;
    const std::string mono = " channels=1 channel_map=mono";
    for (const std::string device : {"sink_name=feed", "source_name=frontmic master=feed.monitor"}) {
        devices.insert(devices.find(device) + device.size(), mono);
    }
    return devices;
}

// On PipeWire, how many links leave the ports of the microphone's node: only the program makes
// them. None on PulseAudio.
size_t MicrophoneLinks(const test_support::PrivateSoundServer& server, const std::string& node) {
    auto* pipeWire = dynamic_cast<const test_support::PrivatePipeWire*>(&server);
    if (!pipeWire) return 0;
    std::vector<std::string> links = pipeWire->Links();
    return std::count_if(links.begin(), links.end(),
                         [&](const std::string& link) { return link.rfind(node + ":", 0) == 0; });
}

class ProgramPassthroughTest : public testing::TestWithParam<PassthroughCase> {};

TEST_P(ProgramPassthroughTest, ToneIntoTheMicrophoneIsHeardOnTheSpeakersUntilAKey) {
    bool builtIn = GetParam().naming != Naming::ByTheDevicesCommand;
    std::unique_ptr<test_support::PrivateSoundServer> server =
        test_support::StartSoundServer(GetParam().server, DevicesOf(GetParam().naming));
    const std::string microphoneNode = builtIn ? "frontmic" : "audio_passthrough_capture";
    test_support::ScriptedDevices noScriptedDevices;
    if (!builtIn) {
        std::string listing;
        ASSERT_EQ(test_support::Run({AP_DEVICES_COMMAND, "--use", "USB Microphone", "Headphones"},
                                    test_support::SoundServerProgramEnvironment(noScriptedDevices, *server), &listing),
                  0)
            << listing;
    }
    std::string recording = noScriptedDevices.FileNamed("speakers.raw");
    // The tone is played so that no client of the test can falter (see PlayTone). A null
    // sink runs idle on a block of two seconds and only shortens it with its next block; a
    // recorder on each sink's monitor asks for short blocks, as a desktop's sound card has
    // them, and the program starts once the microphone is heard.
    ASSERT_TRUE(server->PlayTone("feed", static_cast<int>(TONE_FREQUENCY)));
    std::string microphone = noScriptedDevices.FileNamed("microphone.raw");
    test_support::ServerRecorder microphoneRecorder("feed.monitor", microphone, server->Environment(), RATE, CHANNELS);
    test_support::ServerRecorder recorder(builtIn ? "speakers.monitor" : "headphones.monitor", recording,
                                          server->Environment(), RATE, CHANNELS);
    ASSERT_TRUE(WaitUntilRecorded(microphone, static_cast<int>(TONE_RMS)));
    ASSERT_TRUE(WaitUntilRecorded(recording, 0));

    test_support::PtyOptions options = test_support::SoundServerProgramOptions(noScriptedDevices, *server);
    test_support::MachinePauseWatch pauses;
    PtyProcess program({AUDIO_PASSTHROUGH_PATH}, options);
    ASSERT_TRUE(program.WaitForStdout(kPromptLine)) << program.StandardOutput() << program.TerminalOutput();
    auto listening = test_support::MachinePauseWatch::Clock::now();
    program.Pump(LISTENING_TIME);
    for (;;) {
        auto now = test_support::MachinePauseWatch::Clock::now();
        auto unpaused = now - listening - pauses.PausedSpan(listening, now, UNJUDGED_AROUND_PAUSE);
        if (unpaused >= LISTENING_TIME || now - listening >= MOST_LISTENING_TIME) break;
        program.Pump(std::chrono::milliseconds(500));
    }
    auto recordingEnd = test_support::MachinePauseWatch::Clock::now();
    // On PipeWire the program links the two devices' ports, one link a speaker.
    bool pipeWire = GetParam().server == test_support::SoundServerKind::PipeWire;
    EXPECT_EQ(MicrophoneLinks(*server, microphoneNode), pipeWire ? 2u : 0u);
    recorder.Stop();
    program.Type("k");
    EXPECT_TRUE(program.WaitForExit().Exited(0)) << program.TerminalOutput();

    EXPECT_EQ(program.StandardOutput(), test_support::TypicalRunOutput());
    EXPECT_EQ(test_support::TerminalBoxesShown(program), 0u) << program.TerminalOutput();

    // Once the program has gone, the server holds nothing of it.
    const std::string ours = "application.process.id = \"" + std::to_string(program.Pid()) + "\"";
    std::string left = ServerObjects(*server);
    for (int attempt = 0; attempt < 50 && (left.find(ours) != std::string::npos || MicrophoneLinks(*server, microphoneNode));
         ++attempt) {
        program.Pump(std::chrono::milliseconds(100));
        left = ServerObjects(*server);
    }
    EXPECT_EQ(left.find(ours), std::string::npos) << left;
    EXPECT_EQ(MicrophoneLinks(*server, microphoneNode), 0u);

    // From the first sound on, every tenth of a second of each speaker is the tone, at the
    // level it went in, but where the machine paused: the recorder's last sample was taken as
    // it stopped, which tells when each tenth was heard.
    test_support::Samples both = test_support::ReadSamples(recording);
    auto heardAt = [&](size_t sample) {
        return recordingEnd - std::chrono::microseconds((both.size() / CHANNELS - sample) * 1000000 / RATE);
    };
    size_t first = test_support::FirstSoundAt(test_support::ChannelOf(both, CHANNELS, 0), static_cast<int>(TONE_RMS / 4));
    for (int channel = 0; channel < CHANNELS; ++channel) {
        SCOPED_TRACE("speaker " + std::to_string(channel));
        test_support::Samples heard = test_support::ChannelOf(both, CHANNELS, channel);
        ASSERT_LT(first, heard.size()) << "no sound reached the speakers";
        const size_t block = RATE / 10;
        size_t blocks = (heard.size() - first) / block;
        EXPECT_GE(blocks, 20u) << "less than two seconds of sound";
        size_t judged = 0;
        for (size_t index = 0; index < blocks; ++index) {
            size_t begin = first + index * block;
            if (pauses.PausedAround(heardAt(begin), heardAt(begin + block), PAUSE_MARGIN)) continue;
            ++judged;
            test_support::ToneMeasure measure = test_support::MeasureTone(heard, begin, block, RATE, TONE_FREQUENCY);
            SCOPED_TRACE("block at " + std::to_string(index * 100) + " ms");
            EXPECT_NEAR(measure.frequency, TONE_FREQUENCY, 30);
            EXPECT_GT(measure.rms, TONE_RMS / 1.4);
            EXPECT_LT(measure.rms, TONE_RMS * 1.4);
            EXPECT_GT(measure.purity, 0.8);
        }
        EXPECT_GE(judged, 20u) << "less than two seconds of sound judged";
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, ProgramPassthroughTest, testing::ValuesIn(AllCases()), NameOf);

}  // namespace
