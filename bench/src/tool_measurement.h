// One measured run: the recording started, the click track played into the microphone,
// the tool started, its processor time and memory sampled while the clicks play, then
// everything stopped and the recording analysed.
#pragma once

#include <optional>
#include <string>

#include "click_track.h"
#include "measured_tools.h"
#include "private_pulse.h"
#include "recording_analysis.h"

struct BenchSetup {
    const test_support::PrivatePulse* pulse = nullptr;
    ClickTrackShape shape;
    size_t clicksPlayed = 0;
    std::string trackPath;
    std::string workDirectory;
    std::string microphone;        // the source the tools take sound from
    std::string speakerMonitor;    // the monitor of the sink they play to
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
