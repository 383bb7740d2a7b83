#include "stdout_capture.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <stdexcept>

namespace testsupport {

StdoutCapture::StdoutCapture() {
    char path[] = "/tmp/ap-stdout-XXXXXX";
    file_ = mkstemp(path);
    if (file_ < 0) throw std::runtime_error("cannot make a file for standard output");
    unlink(path);
    std::fflush(stdout);
    std::cout.flush();
    std::wcout.flush();
    savedStdout_ = dup(STDOUT_FILENO);
    dup2(file_, STDOUT_FILENO);
}

StdoutCapture::~StdoutCapture() { Finish(); }

std::string StdoutCapture::Finish() {
    if (savedStdout_ < 0) return text_;
    std::cout.flush();
    std::wcout.flush();
    std::fflush(stdout);
    dup2(savedStdout_, STDOUT_FILENO);
    close(savedStdout_);
    savedStdout_ = -1;
    lseek(file_, 0, SEEK_SET);
    char buffer[4096];
    ssize_t count;
    while ((count = read(file_, buffer, sizeof buffer)) > 0) text_.append(buffer, static_cast<size_t>(count));
    close(file_);
    file_ = -1;
    return text_;
}

}  // namespace testsupport
