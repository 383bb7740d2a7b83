/*
 * Plays a tone file into the microphone while a tool passes it on, records microphone and speakers
 * on two channels, and hands the recording to the analysis. Steady makes one long run and also
 * takes processor times; without a tool it gives the floor. MeasureStarts starts and stops a tool
 * repeatedly under one unbroken tone. In both, the recording starts first and finishes before its
 * WAV is read, and the tool's times are turned into seconds from the recording's first frame.
 */
#include "fidelity_run.h"

#include <cctype>
#include <chrono>

#include <memory>

#include "child_processes.h"
#include "graph_recording.h"
#include "interruption.h"

namespace {

// The steady part starts this long after the tool, past its start's own cost.
constexpr double kSteadyAfterStart = 1;
constexpr double kRecordingTail = 0.3;
constexpr double kFeederLimit = 10;
// Each start: the tool runs this long, and the speakers fall quiet this long before the next
// start. The player's first sound reaches the microphone's recording 1.3 to 1.6 s after the
// player starts, so the first start waits longer than that.
constexpr double kToneBeforeStart = 2.5;
constexpr double kRunSeconds = 1.5;
constexpr double kQuietBetweenStarts = 0.4;
// How long the starts' tone lasts per start, with room for the tool's stops.
constexpr double kToneSecondsPerStart = 4;

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Replaces each character that is not a letter or digit, so "(floor)" becomes "-floor-" and a
// slash in a name cannot add a directory. The cast is needed because isalnum is undefined for
// negative char values.
std::string FileNameFor(std::string name) {
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '-';
    return name;
}

std::string RecordingPath(const FidelitySetup& setup, const std::string& name) {
    return setup.workDirectory + "/" + FileNameFor(name) + "-" + std::to_string(setup.track.rate) + ".wav";
}

// The microphone on the first channel; on the second the speakers' monitor, or the microphone
// again for the floor.
std::unique_ptr<TwoChannelRecording> Recording(const FidelitySetup& setup, bool speakers, const std::string& path) {
    if (setup.inGraph)
        return std::make_unique<GraphRecording>(setup.server->Environment(), "frontmic:capture_FL",
                                                speakers ? "speakers:monitor_FL" : "frontmic:capture_FL",
                                                setup.track.rate, path);
    return MakeServerRecording(setup.taking, "frontmic", speakers ? "speakers.monitor" : "frontmic", setup.track.rate,
                               path);
}

CommandChain Feeder(const FidelitySetup& setup, const std::string& path) {
    return CommandChain("feeder", {{"paplay", "--device=feed", path}}, setup.workDirectory + "/feeder.log", false);
}

SteadyFigures Steady(MeasuredTool* tool, const std::string& name, const FidelitySetup& setup) {
    SteadyFigures figures;
    figures.name = name;
    std::string path = RecordingPath(setup, name);
    std::unique_ptr<TwoChannelRecording> made = Recording(setup, tool != nullptr, path);
    TwoChannelRecording& recording = *made;
    recording.Start();
    double toolStart = recording.Now();
    double toolStartSteady = SteadySeconds();
    if (tool) tool->Start();
    // Asked for after Start, once there can be processes to list. An empty list, as for the floor
    // or a tool that runs inside the server, leaves both processor shares unset.
    std::vector<pid_t> pids = tool ? tool->Processes() : std::vector<pid_t>{};
    CommandChain feeder = Feeder(setup, setup.trackPath);
    double feedStart = recording.Now();
    feeder.Start();
    PauseFor(toolStart + kSteadyAfterStart - recording.Now());
    double windowStart = SteadySeconds();
    // Tool and server are read together at each end of the window, so that both differences cover
    // nearly the same stretch of time.
    double toolBefore = ProcessorSecondsOf(pids), serverBefore = ProcessorSecondsOf(setup.serverPids);
    PauseFor(feedStart + ToneTrackSeconds(setup.track) - recording.Now());
    double windowEnd = SteadySeconds();
    double toolAfter = ProcessorSecondsOf(pids), serverAfter = ProcessorSecondsOf(setup.serverPids);
    PauseFor(kRecordingTail);
    feeder.AwaitEnd(kFeederLimit);
    if (tool) {
        // Has to be asked before Stop, since afterwards the tool has ended in either case.
        figures.endedEarly = tool->EndedEarly();
        tool->Stop();
    }
    feeder.Stop();
    recording.Finish();
    double window = windowEnd - windowStart;
    if (!pids.empty()) {
        figures.processorShare = (toolAfter - toolBefore) / window;
        // Divides all processor time since the start by all the time since it, where the line
        // above takes the window alone. With 0.25 s used before the window, 1.05 s by its end, a
        // 20 s window and 1 s ahead of it, the shares are 0.8 / 20 = 0.04 and 1.05 / 21 = 0.05.
        figures.processorShareWithStart = toolAfter / (windowEnd - toolStartSteady);
    }
    figures.runsInServer = tool && pids.empty();
    figures.serverProcessorShare = (serverAfter - serverBefore) / window;
    SteadyInput input;
    input.track = setup.track;
    // From the recording's clock to seconds into the WAV: a start at 12.4 with the first frame at
    // 12.1 becomes 0.3.
    input.toolStart = toolStart - recording.FirstFrameTime();
    figures.tones = AnalyseTones(ReadWav(path), input);
    return figures;
}

}  // namespace

SteadyFigures MeasureFloor(const FidelitySetup& setup) {
    return Steady(nullptr, "the microphone recorded alone (floor)", setup);
}

SteadyFigures MeasureSteady(MeasuredTool& tool, const FidelitySetup& setup) { return Steady(&tool, tool.Name(), setup); }

StartsFigures MeasureStarts(MeasuredTool& tool, const FidelitySetup& setup, int count) {
    StartsFigures figures;
    figures.name = tool.Name();
    ToneTrackShape steady = setup.track;
    steady.leadSeconds = 0;
    steady.tonesHz = {setup.track.tonesHz.front()};
    steady.gapSeconds = 0;
    // For 20 starts this is 2.5 + 4 * 20 = 82.5 s. A start takes 1.5 + 0.4 = 1.9 s of pauses,
    // which leaves about 2.1 s of its 4 for starting and stopping the tool.
    steady.toneSeconds = kToneBeforeStart + kToneSecondsPerStart * count;
    std::string tonePath = setup.workDirectory + "/start-tone.wav";
    WriteWav(tonePath, PcmAudio{steady.rate, 1, MakeToneTrack(steady)});
    std::string path = RecordingPath(setup, "starts of " + tool.Name());
    std::unique_ptr<TwoChannelRecording> made = Recording(setup, true, path);
    TwoChannelRecording& recording = *made;
    recording.Start();
    CommandChain feeder = Feeder(setup, tonePath);
    feeder.Start();
    std::vector<std::pair<double, double>> runs;
    for (int i = 0; i < count; ++i) {
        PauseFor(i == 0 ? kToneBeforeStart : kQuietBetweenStarts);
        // Taken before Start, so that the tool's launch counts as part of the run; stop is
        // likewise taken before Stop, so that the shutdown does not.
        double start = recording.Now();
        tool.Start();
        PauseFor(kRunSeconds);
        double stop = recording.Now();
        tool.Stop();
        runs.emplace_back(start - recording.FirstFrameTime(), stop - recording.FirstFrameTime());
    }
    PauseFor(kRecordingTail);
    feeder.Stop();
    recording.Finish();
    PcmAudio audio = ReadWav(path);
    for (const auto& [start, stop] : runs)
        figures.starts.push_back(AnalyseStart(audio, start, stop, steady.tonesHz.front(), steady.level));
    return figures;
}
