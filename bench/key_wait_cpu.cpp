// Runs audio-passthrough under a pseudo-terminal, lets it wait at its prompt for a while, and
// reports the processor time it used while it waited for a key.
//
//   build/bench/key_wait_cpu [seconds]      (default 5)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "expected_console_text.h"
#include "program_session.h"
#include "pty_process.h"

namespace {

using Clock = std::chrono::steady_clock;

// User and system time of every thread of the process so far, in seconds.
double ProcessorSeconds(pid_t pid) {
    std::ifstream statFile("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    // Fields 14 and 15, counted from the state that follows the command name in parentheses.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i < 14; ++i) fields >> field;
    unsigned long long userTicks = 0, systemTicks = 0;
    fields >> userTicks >> systemTicks;
    return static_cast<double>(userTicks + systemTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

int main(int argc, char* argv[]) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    test_support::PtyOptions options;
    options.environment = test_support::HeadlessProgramEnvironment();
    test_support::PtyProcess program({AUDIO_PASSTHROUGH_PATH}, options);
    if (!test_support::AnswerBoxesUntil(program, test_support::OnTerminal(test_support::kPromptLine))) {
        std::cerr << "key_wait_cpu: the program never reached its prompt\n" << program.TerminalOutput();
        return 1;
    }

    const double usedBefore = ProcessorSeconds(program.Pid());
    const Clock::time_point start = Clock::now();
    program.Pump(std::chrono::milliseconds(static_cast<long long>(seconds * 1000)));
    const double usedWaiting = ProcessorSeconds(program.Pid()) - usedBefore;
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

    program.Type("q");
    if (!program.WaitForExit().Exited(0)) {
        std::cerr << "key_wait_cpu: the program did not end with status 0 after a key\n";
        return 1;
    }
    std::printf("waiting for a key: %.2f%% of one processor (%.3f s of processor time in %.1f s)\n",
                100.0 * usedWaiting / elapsed, usedWaiting, elapsed);
    return 0;
}
