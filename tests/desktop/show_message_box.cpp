// Shows one error box for each argument (UTF-8), as the program's error reports do, and
// writes a line when each one returns. It fails if showing a box changed the process's
// locale or signal handling, which the program relies on around its boxes.
#include <clocale>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "media_platform.h"
#include "com/utf8.h"

namespace {

const int WATCHED_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGCHLD};

struct ProcessState {
    std::string locale;
    std::vector<void (*)(int)> handlers;  // in the order of WATCHED_SIGNALS

    static ProcessState Now() {
        ProcessState state{std::setlocale(LC_ALL, nullptr), {}};
        for (int signalNumber : WATCHED_SIGNALS) {
            struct sigaction action = {};
            sigaction(signalNumber, nullptr, &action);
            state.handlers.push_back(action.sa_handler);
        }
        return state;
    }

};

bool ReportChanges(const ProcessState& before, const ProcessState& after) {
    bool changed = false;
    if (after.locale != before.locale) {
        std::fprintf(stderr, "the locale changed from %s to %s\n", before.locale.c_str(), after.locale.c_str());
        changed = true;
    }
    for (size_t i = 0; i < before.handlers.size(); ++i) {
        if (after.handlers[i] == before.handlers[i]) continue;
        std::fprintf(stderr, "the handler of signal %d changed\n", WATCHED_SIGNALS[i]);
        changed = true;
    }
    return changed;
}

}  // namespace

int main(int argc, char* argv[]) {
    const ProcessState before = ProcessState::Now();
    for (int i = 1; i < argc; ++i) {
        std::u16string text = Utf16FromUtf8(argv[i]);
        int answer = MessageBoxW(NULL, text.c_str(), OLESTR("Error!"), MB_OK | MB_ICONERROR);
        std::cout << "box " << i << " returned " << answer << std::endl;
    }
    return ReportChanges(before, ProcessState::Now()) ? 1 : 0;
}
