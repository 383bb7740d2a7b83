/*
 * Starts real private servers and checks them from outside, through pactl, pw-dump and the process
 * table. The tests cover the devices that clients see, the clean-up when the fixture goes,
 * recovery after a kill, and repeated starts. Each test builds its own fixture, so none depends on
 * what another left behind.
 */
#include "private_pipewire.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "subprocess.h"

namespace test_support {
namespace {

// Signal 0 is not delivered; kill only checks the id. A child that has ended but has not been
// waited for still counts as present, so this also needs the fixture to have collected it.
bool Gone(pid_t pid) { return kill(pid, 0) != 0; }
bool Exists(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

// The descriptions are looked for in both views, because pactl asks the PulseAudio server while
// pw-dump asks PipeWire itself.
TEST(PrivatePipeWireTest, OffersTheProgramsDevicesToPipeWireAndItsPulseAudioServer) {
    PrivatePipeWire pipewire;
    std::string sources, sinks, nodes;
    ASSERT_EQ(pipewire.Pactl({"list", "sources"}, &sources), 0);
    EXPECT_NE(sources.find("Description: Front Mic (IDT High Definition Audio CODEC)\n"), std::string::npos) << sources;
    ASSERT_EQ(pipewire.Pactl({"list", "sinks"}, &sinks), 0);
    EXPECT_NE(sinks.find("Description: Speakers/HP (IDT High Definition Audio CODEC)\n"), std::string::npos) << sinks;
    // What PipeWire's own clients (its GStreamer elements among them) see.
    ASSERT_EQ(test_support::Run({"pw-dump"}, pipewire.Environment(), &nodes), 0);
    EXPECT_NE(nodes.find("\"node.description\": \"Front Mic (IDT High Definition Audio CODEC)\""), std::string::npos);
    EXPECT_NE(nodes.find("\"node.description\": \"Speakers/HP (IDT High Definition Audio CODEC)\""), std::string::npos);
    EXPECT_NE(nodes.find("\"application.name\": \"WirePlumber\""), std::string::npos);
}

TEST(PrivatePipeWireTest, StopsEveryProcessByItsIdAndLeavesNothingBehind) {
    std::vector<pid_t> pids;
    std::string directory;
    {
        PrivatePipeWire pipewire;
        ASSERT_TRUE(pipewire.PlayTone("feed", 1000));
        // Copied while the fixture lives, because the checks after the block run once its
        // destructor has finished.
        pids = pipewire.Pids();
        directory = pipewire.Directory();
        // The bus, pipewire, WirePlumber, pipewire-pulse and the tone.
        ASSERT_EQ(pids.size(), 5u);
        for (pid_t pid : pids) EXPECT_FALSE(Gone(pid)) << pid;
    }
    for (pid_t pid : pids) EXPECT_TRUE(Gone(pid)) << pid;
    EXPECT_FALSE(Exists(directory));
}

TEST(PrivatePipeWireTest, ComesBackAfterBeingKilledWithItsDevices) {
    PrivatePipeWire pipewire;
    pipewire.Kill();
    // With its socket removed and no server running, pactl must fail, which shows that it did not
    // reach some other server.
    EXPECT_NE(pipewire.Pactl({"info"}), 0);
    // Only the session bus outlives the servers.
    EXPECT_EQ(pipewire.Pids().size(), 1u);
    pipewire.Start();
    std::string sources;
    ASSERT_EQ(pipewire.Pactl({"list", "sources"}, &sources), 0);
    EXPECT_NE(sources.find("Description: Front Mic (IDT High Definition Audio CODEC)\n"), std::string::npos) << sources;
    // The bus that was kept and three new servers; no tone was started.
    EXPECT_EQ(pipewire.Pids().size(), 4u);
}

// Every pass goes through the full start and stop in a new directory, so a start that depends on
// lucky timing has twenty chances to fail.
TEST(PrivatePipeWireTest, StartsTwentyTimesInARow) {
    for (int start = 0; start < 20; ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        PrivatePipeWire pipewire;
        std::string sinks;
        ASSERT_EQ(pipewire.Pactl({"list", "short", "sinks"}, &sinks), 0);
        EXPECT_NE(sinks.find("speakers"), std::string::npos) << sinks;
    }
}

}  // namespace
}  // namespace test_support
