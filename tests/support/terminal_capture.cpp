/*
 * Swaps a pseudo-terminal in for a descriptor and collects what arrives at its master end. Text
 * writes a mark behind the output, reads until the mark turns up and cuts it out again. What was
 * read stays in text_, so a later call returns the earlier output too.
 */
#include "terminal_capture.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>

#include "pty_process.h"
#include "system_failure.h"

namespace test_support {

namespace {

// Written after the bytes so far: the terminal delivers in order, so once it arrives at the
// other end, everything before it has too.
const std::string END_MARK = "<end of capture>";

}  // namespace

TerminalCapture::TerminalCapture(int target) {
    try {
        OpenPseudoTerminal(&master_, &terminal_);
        struct termios modes = {};
        if (tcgetattr(terminal_, &modes) != 0) FailWithErrno("tcgetattr");
        // With OPOST set, the terminal could turn "\n" into "\r\n".
        modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        if (tcsetattr(terminal_, TCSANOW, &modes) != 0) FailWithErrno("tcsetattr");
        swap_.emplace(target, terminal_, "put a terminal in place of a descriptor");
    } catch (...) {
        // No destructor runs after a throw here; descriptors still at -1 are skipped.
        CloseAll();
        throw;
    }
}

TerminalCapture::~TerminalCapture() {
    swap_.reset();
    CloseAll();
}

void TerminalCapture::CloseAll() {
    if (terminal_ >= 0) ::close(terminal_);
    if (master_ >= 0) ::close(master_);
}

std::string TerminalCapture::Text() {
    if (::write(terminal_, END_MARK.data(), END_MARK.size()) != static_cast<ssize_t>(END_MARK.size())) {
        FailWithErrno("write to the terminal");
    }
    for (;;) {
        // The mark may arrive split over two reads, so the whole text is searched and not just the
        // new bytes.
        size_t end = text_.rfind(END_MARK);
        if (end != std::string::npos) {
            text_.erase(end, END_MARK.size());
            return text_;
        }
        struct pollfd ready = {master_, POLLIN, 0};
        int count = poll(&ready, 1, static_cast<int>(kGenerousWait.count()));
        if (count < 0 && errno == EINTR) continue;
        // Zero means that the wait ran out.
        if (count <= 0) throw std::runtime_error("the terminal's bytes did not arrive");
        char buffer[4096];
        ssize_t got = ::read(master_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) FailWithErrno("read from the terminal");
        text_.append(buffer, static_cast<size_t>(got));
    }
}

}  // namespace test_support
