#include "stdout_capture.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace test_support {

namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

StdoutCapture::StdoutCapture() {
    std::fflush(stdout);
    file_ = memfd_create("stdout-capture", MFD_CLOEXEC);
    if (file_ < 0) Fail("memfd_create");
    savedStdout_ = dup(STDOUT_FILENO);
    if (savedStdout_ < 0 || dup2(file_, STDOUT_FILENO) < 0) {
        int error = errno;
        ::close(file_);
        if (savedStdout_ >= 0) ::close(savedStdout_);
        errno = error;
        Fail("redirect standard output");
    }
}

StdoutCapture::~StdoutCapture() {
    std::fflush(stdout);
    dup2(savedStdout_, STDOUT_FILENO);
    ::close(savedStdout_);
    ::close(file_);
}

std::string StdoutCapture::Text() const {
    struct stat status = {};
    if (fstat(file_, &status) != 0) Fail("fstat");
    std::string text(static_cast<size_t>(status.st_size), '\0');
    size_t done = 0;
    while (done < text.size()) {
        ssize_t count = pread(file_, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        done += static_cast<size_t>(count);
    }
    text.resize(done);
    return text;
}

}  // namespace test_support
