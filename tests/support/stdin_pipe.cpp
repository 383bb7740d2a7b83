/*
 * Holds the write end of a pipe whose read end has been swapped in as descriptor 0, so that bytes
 * written here wait until something reads standard input.
 */
#include "stdin_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include "pending_bytes.h"
#include "system_failure.h"

namespace test_support {

StdinPipe::StdinPipe() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) FailWithErrno("pipe2");
    try {
        // The destructor does not run after a throwing constructor, so a failed swap closes both
        // ends here.
        swap_.emplace(STDIN_FILENO, ends[0], "redirect standard input");
    } catch (...) {
        ::close(ends[0]);
        ::close(ends[1]);
        throw;
    }
    ::close(ends[0]);
    writer_ = ends[1];
}

StdinPipe::~StdinPipe() { CloseWriter(); }

void StdinPipe::Write(const std::string& bytes) {
    if (::write(writer_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) FailWithErrno("write to stdin");
}

void StdinPipe::CloseWriter() {
    if (writer_ >= 0) ::close(writer_);
    // With -1 a second call, such as the destructor's, does nothing.
    writer_ = -1;
}

std::string StdinPipe::TakePending() { return TakePendingBytes(STDIN_FILENO); }

}  // namespace test_support
