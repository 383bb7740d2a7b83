// A recorder on one of a sound server's sources (parec), writing raw 16-bit samples to a file
// (mono unless asked, interleaved otherwise), stopped by its process id.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace test_support {

class ServerRecorder {
public:
    // Starts recording source (e.g. "speakers.monitor") into path, with the server's
    // environment, at the rate given. A mono recording is the server's own mix of the source's
    // channels, which PipeWire and PulseAudio weigh differently: a level is read per channel.
    ServerRecorder(const std::string& source, const std::string& path, const std::vector<std::string>& environment,
                   int rate, int channels = 1);
    ~ServerRecorder();
    ServerRecorder(const ServerRecorder&) = delete;
    ServerRecorder& operator=(const ServerRecorder&) = delete;

    // An interrupt lets the recorder write out what it holds.
    void Stop();

private:
    pid_t pid_;
};

}  // namespace test_support
