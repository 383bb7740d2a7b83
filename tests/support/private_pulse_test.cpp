/*
 * Checks a real private daemon through pactl: that it shows both standard devices, that its
 * process is gone after the fixture, and that it answers again after a kill and a start.
 */
#include "private_pulse.h"

#include <gtest/gtest.h>
#include <signal.h>

#include "subprocess.h"

namespace test_support {
namespace {

TEST(PrivatePulseTest, OffersTheProgramsDevicesAndStopsByItsProcessId) {
    // Declared outside the block, so the id can be checked after the destructor has stopped the
    // daemon.
    pid_t pid;
    {
        PrivatePulse pulse;
        pid = pulse.Pid();
        std::string sources;
        ASSERT_EQ(pulse.Pactl({"list", "sources"}, &sources), 0);
        EXPECT_NE(sources.find("Front Mic (IDT High Definition Audio CODEC)"), std::string::npos);
        std::string sinks;
        ASSERT_EQ(pulse.Pactl({"list", "sinks"}, &sinks), 0);
        EXPECT_NE(sinks.find("Speakers/HP (IDT High Definition Audio CODEC)"), std::string::npos);
    }
    EXPECT_NE(kill(pid, 0), 0);
}

TEST(PrivatePulseTest, ComesBackAfterBeingKilled) {
    PrivatePulse pulse;
    pulse.Kill();
    EXPECT_NE(pulse.Pactl({"info"}), 0);
    pulse.Start();
    EXPECT_EQ(pulse.Pactl({"info"}), 0);
}

}  // namespace
}  // namespace test_support
