// What every test asks of a private sound server, on each of them: the two devices under
// their names, sound played into the feed heard on the microphone, also after the microphone
// is loaded again and after a crash and a restart.
#include "private_sound_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

#include "scripted_devices.h"
#include "server_recorder.h"
#include "tone_analysis.h"

namespace test_support {
namespace {

const int RATE = 48000;
const double TONE_RMS = 0.5 * 32767 / std::sqrt(2.0);

class SoundServerTest : public testing::TestWithParam<SoundServerKind> {
protected:
    std::unique_ptr<PrivateSoundServer> server_ = StartSoundServer(GetParam());
};

TEST_P(SoundServerTest, NamesTheProgramsDevicesAsADesktopWould) {
    std::string sources, sinks;
    ASSERT_EQ(server_->Pactl({"list", "sources"}, &sources), 0);
    EXPECT_NE(sources.find("Description: Front Mic (IDT High Definition Audio CODEC)\n"), std::string::npos) << sources;
    EXPECT_NE(sources.find("Name: frontmic\n"), std::string::npos) << sources;
    ASSERT_EQ(server_->Pactl({"list", "sinks"}, &sinks), 0);
    EXPECT_NE(sinks.find("Description: Speakers/HP (IDT High Definition Audio CODEC)\n"), std::string::npos) << sinks;
    EXPECT_NE(sinks.find("Name: speakers\n"), std::string::npos) << sinks;
}

// From half a second on, every tenth of a second of each of the source's channels, for three
// seconds, is the tone at the level it was played: the tests that judge the program's sound
// take the microphone for a clean source and the speakers' monitor for a whole recording.
void ExpectToHearTheTone(const PrivateSoundServer& server, const std::string& source, const std::string& path) {
    const size_t block = RATE / 10;
    const size_t blocks = 30;
    const size_t wanted = RATE / 2 + blocks * block;
    ServerRecorder recorder(source, path, server.Environment(), RATE, 2);
    Samples heard;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    size_t first = 0;
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        heard = ChannelOf(ReadSamples(path), 2, 0);
        first = FirstSoundAt(heard, static_cast<int>(TONE_RMS / 4));
    } while ((first >= heard.size() || heard.size() - first < wanted) && std::chrono::steady_clock::now() < deadline);
    ASSERT_LT(first, heard.size()) << source << " heard nothing";
    ASSERT_GE(heard.size() - first, wanted);
    for (int channel = 0; channel < 2; ++channel) {
        Samples samples = ChannelOf(ReadSamples(path), 2, channel);
        for (size_t index = 0; index < blocks; ++index) {
            SCOPED_TRACE("channel " + std::to_string(channel) + ", block at " + std::to_string(500 + index * 100) +
                         " ms");
            ToneMeasure measure = MeasureTone(samples, first + RATE / 2 + index * block, block, RATE, 1000);
            EXPECT_NEAR(measure.frequency, 1000, 10);
            EXPECT_NEAR(measure.rms, TONE_RMS, TONE_RMS * 0.1);
            EXPECT_GT(measure.purity, 0.9);
        }
    }
}

TEST_P(SoundServerTest, ATonePlayedIntoTheFeedIsHeardOnTheMicrophone) {
    ASSERT_TRUE(server_->PlayTone("feed", 1000));
    ScriptedDevices files;
    ExpectToHearTheTone(*server_, "frontmic", files.FileNamed("microphone.raw"));
}

TEST_P(SoundServerTest, ATonePlayedIntoTheSpeakersIsRecordedWholeFromTheirMonitor) {
    ASSERT_TRUE(server_->PlayTone("speakers", 1000));
    ScriptedDevices files;
    ExpectToHearTheTone(*server_, "speakers.monitor", files.FileNamed("speakers.raw"));
}

// As the tests take the microphone away and give it back.
TEST_P(SoundServerTest, AMicrophoneLoadedAgainHearsTheFeedAgain) {
    ASSERT_TRUE(server_->PlayTone("feed", 1000));
    std::string modules;
    ASSERT_EQ(server_->Pactl({"list", "short", "modules"}, &modules), 0);
    size_t remap = modules.find("\tmodule-remap-source\t");
    ASSERT_NE(remap, std::string::npos) << modules;
    std::string index = modules.substr(modules.rfind('\n', remap) + 1);
    index = index.substr(0, index.find('\t'));
    ASSERT_EQ(server_->Pactl({"unload-module", index}), 0);
    std::string loaded;
    ASSERT_EQ(server_->Pactl({"load-module", "module-remap-source",
                              "source_name=frontmic master=feed.monitor "
                              "source_properties=\"device.description='Front Mic (IDT High Definition Audio CODEC)'\""},
                             &loaded),
              0);
    ScriptedDevices files;
    ExpectToHearTheTone(*server_, "frontmic", files.FileNamed("microphone.raw"));
}

TEST_P(SoundServerTest, ComesBackAfterBeingKilled) {
    server_->Kill();
    EXPECT_NE(server_->Pactl({"info"}), 0);
    server_->Start();
    ASSERT_TRUE(server_->PlayTone("feed", 1000));
    ScriptedDevices files;
    ExpectToHearTheTone(*server_, "frontmic", files.FileNamed("microphone.raw"));
}

INSTANTIATE_TEST_SUITE_P(Servers, SoundServerTest, testing::ValuesIn(AllSoundServers()),
                         SoundServerName());

}  // namespace
}  // namespace test_support
