/*
 * Runs one measurement from the first recorded frame to the analysed WAV file. Both public
 * functions share one routine; a null tool makes it record the microphone on both channels, with
 * no tool in the way. Waits are reckoned from the moment the feeder starts, on the recording's
 * clock, while processor time is divided by a window taken from the steady clock.
 */
#include "tool_measurement.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>

#include "child_processes.h"
#include "interruption.h"
#include "graph_recording.h"

namespace {

// The tone is on the microphone this long before the tool starts, so that the time to first
// sound is the tool's own.
constexpr double kToneBeforeStart = 0.3;
// The sampled window starts this long before the first click, after the tool has settled.
constexpr double kWindowBeforeClicks = 0.2;
// How long after the track ends the recording goes on, for the last clicks' way through.
constexpr double kRecordingTail = 0.3;
constexpr double kFeederLimit = 10;
constexpr double kMemorySampleSeconds = 1;

double ResidentMiBOf(const std::vector<pid_t>& pids) {
    long total = 0;
    for (pid_t pid : pids) total += ResidentKiB(pid);
    return static_cast<double>(total) / 1024;
}

// Turns a display name into a file name: "a b/c" becomes "a-b-c". The cast matters because isalnum
// is undefined for a negative char.
std::string FileNameFor(std::string name) {
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '-';
    return name;
}

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The recording starts first and is finished last, so that the feeder's and the tool's whole lives
// lie within it.
ToolFigures Measure(MeasuredTool* tool, const std::string& secondSource, const std::string& name,
                    const BenchSetup& setup) {
    ToolFigures figures;
    figures.name = name;
    std::string recordingPath = setup.workDirectory + "/" + FileNameFor(name) + ".wav";
    std::unique_ptr<TwoChannelRecording> made =
        setup.inGraph ? std::unique_ptr<TwoChannelRecording>(std::make_unique<GraphRecording>(
                            setup.server->Environment(), setup.microphone, secondSource, setup.shape.rate, recordingPath))
                      : MakeServerRecording(setup.taking, setup.microphone, secondSource, setup.shape.rate,
                                                            recordingPath);
    TwoChannelRecording& recording = *made;
    recording.Start();
    CommandChain feeder("feeder", {{"paplay", "--device=feed", setup.trackPath}}, setup.workDirectory + "/feeder.log",
                        false);
    double feedStart = recording.Now();
    feeder.Start();
    PauseFor(kToneBeforeStart);
    AnalysisInput input;
    input.shape = setup.shape;
    if (tool) {
        input.toolStart = recording.Now();
        tool->Start();
    }
    // Taken once, just after the start, so both processor readings cover the same processes. An
    // empty list from a tool marks it as running in the server.
    std::vector<pid_t> pids = tool ? tool->Processes() : std::vector<pid_t>{};
    // Counted back from a fixed moment, so the time the tool took to start does not move the
    // window.
    PauseFor(feedStart + setup.shape.leadInSeconds - kWindowBeforeClicks - recording.Now());
    double windowStart = SteadySeconds();
    double toolBefore = ProcessorSecondsOf(pids), serverBefore = ProcessorSecondsOf(setup.serverPids);
    double clicksEnd = feedStart + setup.shape.leadInSeconds + setup.shape.clicksSeconds;
    double resident = 0;
    while (recording.Now() < clicksEnd) {
        resident = std::max(resident, ResidentMiBOf(pids));
        // The last pause is cut to what remains: with 0.4 s left it waits 0.4 s, not a whole
        // second.
        PauseFor(std::min(kMemorySampleSeconds, clicksEnd - recording.Now()));
    }
    double window = SteadySeconds() - windowStart;
    double toolAfter = ProcessorSecondsOf(pids), serverAfter = ProcessorSecondsOf(setup.serverPids);
    PauseFor(feedStart + TrackSeconds(setup.shape) + kRecordingTail - recording.Now());
    feeder.AwaitEnd(kFeederLimit);
    if (tool) {
        // Asked before Stop, which ends the tool itself.
        figures.endedEarly = tool->EndedEarly();
        tool->Stop();
    }
    feeder.Stop();
    recording.Finish();
    // Without processes both figures stay unset, which differs from a measured zero.
    if (tool && !pids.empty()) {
        figures.processorShare = (toolAfter - toolBefore) / window;
        figures.residentMiB = resident;
    }
    figures.runsInServer = tool && pids.empty();
    figures.serverProcessorShare = (serverAfter - serverBefore) / window;
    input.firstFrameTime = recording.FirstFrameTime();
    // The file is read after Finish has ended the recording.
    figures.recording = AnalyseRecording(ReadWav(recordingPath), input);
    return figures;
}

}  // namespace

ToolFigures MeasureSameSourceTwice(const BenchSetup& setup) {
    return Measure(nullptr, setup.microphone, "same source recorded twice (method error)", setup);
}

ToolFigures MeasureTool(MeasuredTool& tool, const BenchSetup& setup) {
    return Measure(&tool, setup.speakerMonitor, tool.Name(), setup);
}
