/*
 * Redirects descriptor 1 to an anonymous memory file and reads that file back on demand.
 */
#include "stdout_capture.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "system_failure.h"

namespace test_support {

StdoutCapture::StdoutCapture() {
    std::fflush(stdout);
    file_ = memfd_create("stdout-capture", MFD_CLOEXEC);
    if (file_ < 0) FailWithErrno("memfd_create");
    try {
        swap_.emplace(STDOUT_FILENO, file_, "redirect standard output");
    } catch (...) {
        ::close(file_);
        throw;
    }
}

StdoutCapture::~StdoutCapture() {
    // Text still in stdio's buffer belongs to the capture, so it is pushed out before the
    // descriptor goes back.
    std::fflush(stdout);
    swap_.reset();
    ::close(file_);
}

std::string StdoutCapture::Text() const {
    struct stat status = {};
    if (fstat(file_, &status) != 0) FailWithErrno("fstat");
    std::string text(static_cast<size_t>(status.st_size), '\0');
    size_t done = 0;
    while (done < text.size()) {
        // pread leaves the file offset alone, so reading does not move the place where the next
        // output lands.
        ssize_t count = pread(file_, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        done += static_cast<size_t>(count);
    }
    text.resize(done);
    return text;
}

}  // namespace test_support
