// One measured run: the recording started, the click track played into the microphone,
// the tool started, its processor time and memory sampled while the clicks play, then
// everything stopped and the recording analysed.
#pragma once

#include "monitor_taking.h"
#include <optional>
#include <string>
#include <vector>

#include "click_track.h"
#include "measured_tools.h"
#include "private_sound_server.h"
#include "recording_analysis.h"

struct BenchSetup {
    const test_support::PrivateSoundServer* server = nullptr;
    std::vector<pid_t> serverPids;  // whose processor time is the server's
    // On PipeWire: recorded inside the graph, microphone and speakerMonitor being ports.
    bool inGraph = false;
    MonitorTaking taking = MonitorTaking::TwoSource;
    ClickTrackShape shape;
    size_t clicksPlayed = 0;
    std::string trackPath;
    std::string workDirectory;
    std::string microphone;        // the source the tools take sound from (or its port)
    std::string speakerMonitor;    // the monitor of the sink they play to (or its port)
};

struct ToolFigures {
    std::string name;
    RecordingFigures recording;
    std::optional<double> processorShare;  // seconds of processor time per second of sound
    bool runsInServer = false;             // a module: its processor time is the server's
    double serverProcessorShare = 0;
    std::optional<double> residentMiB;
    bool endedEarly = false;
};

// The method's own error: the microphone recorded on both channels, no tool.
ToolFigures MeasureSameSourceTwice(const BenchSetup& setup);

ToolFigures MeasureTool(MeasuredTool& tool, const BenchSetup& setup);
