#include "stdin_pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace test_support {

namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

StdinPipe::StdinPipe() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) Fail("pipe2");
    savedStdin_ = dup(STDIN_FILENO);
    if (savedStdin_ < 0 || dup2(ends[0], STDIN_FILENO) < 0) {
        int error = errno;
        ::close(ends[0]);
        ::close(ends[1]);
        if (savedStdin_ >= 0) ::close(savedStdin_);
        errno = error;
        Fail("redirect standard input");
    }
    ::close(ends[0]);
    writer_ = ends[1];
}

StdinPipe::~StdinPipe() {
    CloseWriter();
    dup2(savedStdin_, STDIN_FILENO);
    ::close(savedStdin_);
}

void StdinPipe::Write(const std::string& bytes) {
    if (::write(writer_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) Fail("write to stdin");
}

void StdinPipe::CloseWriter() {
    if (writer_ >= 0) ::close(writer_);
    writer_ = -1;
}

std::string StdinPipe::TakePending() {
    std::string pending;
    struct pollfd input = {STDIN_FILENO, POLLIN, 0};
    while (poll(&input, 1, 0) > 0 && (input.revents & POLLIN)) {
        char bytes[256];
        ssize_t count = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (count <= 0) break;
        pending.append(bytes, static_cast<size_t>(count));
    }
    return pending;
}

}  // namespace test_support
