// The pending-key test. On a terminal, input is switched to single keys without echo for
// the life of the process, so that one key press counts, and the saved modes come back at
// the end, also when a signal ends the process.
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "console_runtime.h"

namespace {

struct termios savedModes;
volatile sig_atomic_t modesSaved = 0;

void RestoreModes() {
    if (modesSaved) tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
}

void RestoreAndReraise(int signalNumber) {
    RestoreModes();
    // The handler was installed to run once, so this ends the process as the signal would have.
    raise(signalNumber);
}

void InstallRestoringHandlers() {
    struct sigaction action = {};
    action.sa_handler = RestoreAndReraise;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal the program was started with ignored (a background job's SIGINT, nohup's
        // SIGHUP) must stay ignored: the handler would end the process where it would not.
        struct sigaction inherited = {};
        if (sigaction(signalNumber, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) continue;
        sigaction(signalNumber, &action, nullptr);
    }
}

struct SingleKeyInput {
    SingleKeyInput() {
        if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &savedModes) != 0) return;
        struct termios modes = savedModes;
        modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        modes.c_cc[VMIN] = 1;
        modes.c_cc[VTIME] = 0;
        InstallRestoringHandlers();
        modesSaved = 1;
        std::atexit(RestoreModes);
        tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    }
};

const SingleKeyInput switched;

}  // namespace

int _kbhit() {
    struct pollfd input = {STDIN_FILENO, POLLIN, 0};
    int ready = poll(&input, 1, 0);
    // Pending data, the end of input or a closed descriptor all count: none of them can wait.
    return ready > 0 ? 1 : 0;
}

void Sleep(DWORD dwMilliseconds) {
    struct timespec pause = {static_cast<time_t>(dwMilliseconds / 1000),
                             static_cast<long>(dwMilliseconds % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}
