// Collects what this process writes on standard output while it lives: the program's
// narrow and wide console streams both end there.
#pragma once

#include <string>

namespace testsupport {

class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // Ends the capture (the streams are flushed first) and returns everything written.
    std::string Finish();

private:
    int savedStdout_ = -1;
    int file_ = -1;
    std::string text_;
};

}  // namespace testsupport
