// A PipeWire node that a device filter stands for, and which of its ports carry its sound.
#pragma once

#include <string>

enum class NodePorts {
    // A source's outputs.
    Capture,
    // A sink's monitor outputs, which give what the sink plays.
    Monitor,
    // A sink's inputs.
    Playback,
};

struct NodeChoice {
    std::string name;
    // The node's serial when the device was listed: a node that comes back has another.
    std::string serial;
    NodePorts ports = NodePorts::Capture;
};
