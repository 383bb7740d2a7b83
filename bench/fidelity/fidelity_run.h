// The fidelity benchmark's measured runs on one private server: the tone track played into
// the microphone while a tool passes it to the speakers (or the microphone recorded alone),
// and a tool started again and again with a tone already in the microphone.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fidelity_analysis.h"
#include "measured_tools.h"
#include "monitor_taking.h"
#include "private_sound_server.h"
#include "tone_track.h"

struct FidelitySetup {
    const test_support::PrivateSoundServer* server = nullptr;
    // The processes whose processor time is the server's.
    std::vector<pid_t> serverPids;
    // On PipeWire: recorded inside the graph, by the ports of the microphone and the monitor.
    bool inGraph = false;
    MonitorTaking taking = MonitorTaking::TwoSource;
    ToneTrackShape track;
    std::string trackPath;  // the track as a WAV file at the devices' rate
    std::string workDirectory;
};

struct SteadyFigures {
    std::string name;
    std::vector<ToneFigures> tones;
    // Seconds of processor time a second: the tool's processes over the steady part (from a
    // second after its start to the track's end), and over the whole run with its start.
    std::optional<double> processorShare;
    std::optional<double> processorShareWithStart;
    bool runsInServer = false;  // a module: its processor time is the server's
    double serverProcessorShare = 0;
    bool endedEarly = false;
};

// The microphone on both channels, no tool: the method's floor.
SteadyFigures MeasureFloor(const FidelitySetup& setup);

SteadyFigures MeasureSteady(MeasuredTool& tool, const FidelitySetup& setup);

struct StartsFigures {
    std::string name;
    std::vector<StartFigures> starts;
};

// Starts the tool `count` times, each for a little over a second, on a steady tone of the
// track's first frequency.
StartsFigures MeasureStarts(MeasuredTool& tool, const FidelitySetup& setup, int count);
