// The built program on a private PulseAudio, where the machine grants real-time priority: once
// the sound flows, the threads of the sound server's client library in the program's process
// run at it, whichever of them the release's elements tell of and whichever they do not.
#include <dirent.h>
#include <sched.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "expected_console_text.h"
#include "private_sound_server.h"
#include "program_session.h"
#include "pty_process.h"
#include "realtime_grant.h"
#include "scripted_devices.h"

namespace {

// The name PulseAudio's client library gives each thread of its main loops: the sink's and the
// source's, one each, and the one of the device listing that watches for the devices to go,
// which carries no sound and may come a little after the prompt.
const char CLIENT_LIBRARY_THREAD[] = "threaded-ml";

struct ThreadState {
    pid_t id;
    std::string name;
    bool realtime;
};

std::vector<ThreadState> ThreadsOf(pid_t process) {
    std::vector<ThreadState> threads;
    std::string folder = "/proc/" + std::to_string(process) + "/task";
    DIR* dir = opendir(folder.c_str());
    if (!dir) return threads;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        pid_t id = static_cast<pid_t>(std::atoi(entry->d_name));
        std::string name;
        std::getline(std::ifstream(folder + "/" + entry->d_name + "/comm"), name);
        int policy = sched_getscheduler(id) & ~SCHED_RESET_ON_FORK;
        threads.push_back({id, name, policy == SCHED_RR || policy == SCHED_FIFO});
    }
    closedir(dir);
    return threads;
}

std::string Described(const std::vector<ThreadState>& threads) {
    std::string text;
    for (const ThreadState& thread : threads) {
        text += std::to_string(thread.id) + " " + thread.name + (thread.realtime ? " real-time\n" : " ordinary\n");
    }
    return text;
}

TEST(ProgramRealtimeTest, TheSoundServersClientThreadsRunAtRealtimePriorityOnceTheSoundFlows) {
    SKIP_UNLESS_THE_MACHINE_GRANTS_REALTIME();
    std::unique_ptr<test_support::PrivateSoundServer> server =
        test_support::StartSoundServer(test_support::SoundServerKind::PulseAudio);
    test_support::ScriptedDevices noScriptedDevices;
    test_support::PtyProcess program({AUDIO_PASSTHROUGH_PATH},
                                     test_support::SoundServerProgramOptions(noScriptedDevices, *server));
    ASSERT_TRUE(program.WaitForStdout(test_support::kPromptLine)) << program.TerminalOutput();

    std::vector<ThreadState> threads = ThreadsOf(program.Pid());
    size_t raised = 0;
    for (const ThreadState& thread : threads) raised += thread.name == CLIENT_LIBRARY_THREAD && thread.realtime;
    EXPECT_EQ(raised, 2u) << Described(threads);

    program.Type("k");
    EXPECT_TRUE(program.WaitForExit().Exited(0)) << program.TerminalOutput();
    EXPECT_EQ(program.StandardOutput(), test_support::TypicalRunOutput());
}

}  // namespace
