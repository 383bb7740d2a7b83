// Records two output ports of a PipeWire graph into one two-channel WAV file inside the graph:
// one recording node (pw-record, linked to nothing by itself) whose two inputs are linked by
// pw-link to the ports, so that both are taken in the same cycle of the graph's one clock.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "two_channel_recording.h"

class GraphRecording : public TwoChannelRecording {
public:
    // Ports by PipeWire's "node:port" names (e.g. "frontmic:capture_FL"); environment points
    // the PipeWire tools at the server.
    GraphRecording(std::vector<std::string> environment, std::string firstPort, std::string secondPort, int rate,
                   std::string path);
    ~GraphRecording() override;
    GraphRecording(const GraphRecording&) = delete;
    GraphRecording& operator=(const GraphRecording&) = delete;

    void Start() override;
    // Seconds on the steady clock since the recording node was linked.
    double Now() const override;
    void Finish() override;
    // The node takes its first frame in the cycle after it is linked.
    double FirstFrameTime() const override { return 0; }

private:
    bool HasInputs() const;
    void Link(const std::string& output, const std::string& input) const;
    void Stop();

    std::vector<std::string> environment_;
    std::string firstPort_, secondPort_;
    int rate_;
    std::string path_;
    std::string node_;
    pid_t recorder_ = -1;
    double linkedAt_ = 0;
};
