// Links made by hand between two nodes' ports of a PipeWire graph, as `pw-link` makes them:
// each output port to the input port of the same position. They stay until Stop removes them;
// PipeWire moves the sound, so the tool has no process of its own.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "measured_tools.h"
#include "private_sound_server.h"

class HandMadeLinks : public MeasuredTool {
public:
    // Ports by PipeWire's "node:port" names, output first.
    HandMadeLinks(std::string name, const test_support::PrivateSoundServer& server,
                  std::vector<std::pair<std::string, std::string>> links);
    ~HandMadeLinks() override;

    void Start() override;
    std::vector<pid_t> Processes() const override { return {}; }
    bool EndedEarly() const override { return false; }
    void Stop() override;

private:
    const test_support::PrivateSoundServer& server_;
    std::vector<std::pair<std::string, std::string>> links_;
    bool made_ = false;
};
