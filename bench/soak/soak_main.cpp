// The soak benchmark: minutes of sound through the built program on a private sound server
// (PulseAudio, or PipeWire with its PulseAudio server). A tone with a click every second is
// played into the microphone; the speakers are recorded, and so is the microphone for
// comparison. It reports dropped or repeated sound (breaks in the tone), how the delay moved
// from the first clicks to the last, each time the program raised or lowered the delay it keeps,
// and the program's resident memory at the start and the end. With --busy, every processor is
// kept busy for a stretch, and the delay is told before, during and after it; with --idle, the
// same for a stretch of the idle machine.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "busy_machine.h"
#include "expected_console_text.h"
#include "private_sound_server.h"
#include "program_session.h"
#include "pty_process.h"
#include "recording_clock.h"
#include "scripted_devices.h"
#include "soak_analysis.h"
#include "soak_options.h"
#include "soak_recordings.h"
#include "soak_signal.h"
#include "subprocess.h"

namespace {

using namespace std::chrono_literals;

const long FLAT_MEMORY_KB = 1024;
const double DRIFT_LIMIT_MS = 2;
// How far apart the two recordings' clocks may put one moment: the notes' spread and 5 ms blocks.
const double CLOCKS_ERROR_MS = 20;

// Asked by a signal to stop early; the sound server and the players started here must still be
// stopped, which only an orderly end does.
volatile sig_atomic_t stopAsked = 0;

// Does no more than set the flag, as little else is allowed in a signal handler; the playing loop
// in RunSoak looks at it.
void AskToStop(int) { stopAsked = 1; }

void StopEarlyOnSignals() {
    struct sigaction action = {};
    action.sa_handler = AskToStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Finds the VmRSS line of the process's status in /proc. atol skips the blanks after the six
// characters of the label and stops at the unit. Returns -1 when the file cannot be read or has no
// such line.
long ResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

// Against the steady clock: 0 for a device that keeps its rate exactly.
double RateApart(const soak::RecordingClock& clock) { return clock.SamplesPerSecond() / soak::RATE - 1; }

void WriteSamples(const std::string& path, const std::vector<int16_t>& samples) {
    // Raw samples with no header, two bytes each, as pacat is told to expect with --raw and s16le.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
}

// Lists at most ten times, so that a badly broken run still prints a readable line: 1 and 2.5 give
// " at 1.000 s, 2.500 s". An empty list gives an empty text, which lets callers append it straight
// after a count.
std::string Times(const std::vector<double>& seconds) {
    std::string text;
    for (size_t index = 0; index < seconds.size() && index < 10; ++index) {
        char one[32];
        snprintf(one, sizeof one, "%s%.3f s", index ? ", " : " at ", seconds[index]);
        text += one;
    }
    return seconds.size() > 10 ? text + ", ..." : text;
}

// Gaps and jumps together, in order, in seconds into the recording.
std::vector<double> Breaks(const soak::SoakFindings& findings) {
    std::vector<double> breaks = findings.gapsAt;
    breaks.insert(breaks.end(), findings.jumpsAt.begin(), findings.jumpsAt.end());
    // The two lists are each in order but interleave in time, so joining them needs a sort.
    std::sort(breaks.begin(), breaks.end());
    return breaks;
}

// The program's debug lines that tell of the delay it keeps: its raises and falls, by the
// seconds since the program started.
std::vector<std::string> DelayChanges(const std::string& debugLog) {
    std::vector<std::string> changes;
    std::ifstream log(debugLog);
    for (std::string line; std::getline(log, line);) {
        if (line.find("ran short") == std::string::npos && line.find("delay lowered") == std::string::npos) continue;
        size_t text = line.find(": ", line.find("audio-passthrough "));
        changes.push_back(line.substr(0, line.find(' ')) + " " + (text == std::string::npos ? line : line.substr(text + 2)));
    }
    return changes;
}

// Takes a copy because nth_element reorders it. The list must not be empty; an even count yields
// the upper of the middle two, so 1, 2, 3, 4 gives 3.
double Median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// The median of the delays of the clicks from and until these seconds into the sound (a click a
// second); none where no click falls there.
std::optional<double> MedianDelayBetween(const std::vector<double>& delays, double fromSeconds, double untilSeconds) {
    std::vector<double> within;
    for (size_t index = 0; index < delays.size(); ++index) {
        double seconds = soak::FIRST_CLICK_SECONDS + static_cast<double>(index);
        if (seconds >= fromSeconds && seconds < untilSeconds) within.push_back(delays[index]);
    }
    if (within.empty()) return std::nullopt;
    return Median(within);
}

void ReportBusy(const SoakOptions& options, const std::vector<double>& delays) {
    const double settle = 60;
    std::optional<double> before = MedianDelayBetween(delays, 0, options.busyFrom);
    std::optional<double> during = MedianDelayBetween(delays, options.busyFrom, options.busyUntil);
    std::optional<double> after = MedianDelayBetween(delays, options.busyUntil + settle, options.seconds);
    auto text = [](const std::optional<double>& ms) { return ms ? std::to_string(*ms).substr(0, 6) + " ms" : std::string("-"); };
    printf("%s from %d to %d s: the delay's median (on the steady clock) before %s, during %s, from %.0f s after "
           "%s\n",
           options.leftIdle ? "left idle" : "busy", options.busyFrom, options.busyUntil, text(before).c_str(),
           text(during).c_str(), settle, text(after).c_str());
    if (before && after && !options.leftIdle) {
        printf("target: back within 1 ms of before within a minute after the load %s\n",
               std::fabs(*after - *before) <= 1 ? "met" : "MISSED");
    }
}

void ReportRecording(const char* what, const soak::SoakFindings& findings) {
    printf("%-10s clicks heard %zu; gaps %zu%s; jumps %zu%s\n", what, findings.clicks.size(), findings.gapsAt.size(),
           Times(findings.gapsAt).c_str(), findings.jumpsAt.size(), Times(findings.jumpsAt).c_str());
    printf("%-10s tone's residual where it is whole: %.0f (jump threshold %.0f)\n", "", findings.noiseResidual,
           findings.jumpThreshold);
}

// Runs the soak and prints its figures; the exit status.
int RunSoak(const SoakOptions& options) {
    const int seconds = options.seconds;
    const test_support::SoundServerKind kind =
        options.pipeWire ? test_support::SoundServerKind::PipeWire : test_support::SoundServerKind::PulseAudio;
    std::unique_ptr<test_support::PrivateSoundServer> server = test_support::StartSoundServer(kind);
    test_support::ScriptedDevices noScriptedDevices;
    const std::string played = noScriptedDevices.FileNamed("played.raw");
    WriteSamples(played, soak::MakeSoakSignal(seconds));

    const std::string debugLog = noScriptedDevices.FileNamed("program-debug.log");
    test_support::PtyOptions programOptions = test_support::SoundServerProgramOptions(noScriptedDevices, *server);
    programOptions.environment.insert(programOptions.environment.end(),
                                      {"GST_DEBUG=audio-passthrough:4", "GST_DEBUG_NO_COLOR=1", "GST_DEBUG_FILE=" + debugLog});
    std::unique_ptr<BusyMachine> busy;
    if (options.busyUntil > 0 && !options.leftIdle) busy = std::make_unique<BusyMachine>(PROJECT_SOURCE_DIR);
    auto programStart = std::chrono::steady_clock::now();
    test_support::PtyProcess program({AUDIO_PASSTHROUGH_PATH}, programOptions);
    if (!program.WaitForStdout(test_support::kPromptLine)) {
        fprintf(stderr, "soak: the program did not reach its prompt:\n%s%s\n", program.StandardOutput().c_str(),
                program.TerminalOutput().c_str());
        return 1;
    }

    std::unique_ptr<SoakRecordings> recordings =
        options.pipeWire ? StartGraphRecordings(server->Environment(), noScriptedDevices)
                         : StartServerRecordings(server->Environment(), noScriptedDevices);
    program.Pump(2s);
    const long residentAtStart = ResidentKb(program.Pid());
    long residentMost = residentAtStart;
    pid_t player = test_support::Spawn({"pacat", "--playback", "--raw", "--format=s16le",
                                        "--rate=" + std::to_string(soak::RATE), "--channels=1", "--device=feed",
                                        played},
                                       server->Environment());
    auto soundStart = std::chrono::steady_clock::now();
    auto deadline = soundStart + std::chrono::seconds(seconds + 3);
    while (std::chrono::steady_clock::now() < deadline && !stopAsked) {
        program.Pump(1s);
        if (busy) {
            auto into = std::chrono::steady_clock::now() - soundStart;
            if (into >= std::chrono::seconds(options.busyUntil)) {
                busy->Stop();
            } else if (into >= std::chrono::seconds(options.busyFrom)) {
                busy->Start();
            }
        }
        recordings->NoteLengths();
        residentMost = std::max(residentMost, ResidentKb(program.Pid()));
    }
    const long residentAtEnd = ResidentKb(program.Pid());
    busy.reset();
    if (stopAsked) kill(player, SIGTERM);
    test_support::WaitForExit(player, 10s);
    recordings->Stop();
    program.Type("k");
    bool endedWell = program.WaitForExit().Exited(0);
    if (stopAsked) {
        fprintf(stderr, "soak: stopped before its time; nothing measured\n");
        return 130;
    }

    soak::SoakFindings heard = soak::AnalyseRecording(recordings->Speakers());
    soak::SoakFindings sent = soak::AnalyseRecording(recordings->Microphone());
    soak::RecordingClock heardClock = recordings->SpeakersClock();
    soak::RecordingClock sentClock = recordings->MicrophoneClock();
    std::vector<double> delaysOnClock;
    if (heardClock.Fitted() && sentClock.Fitted()) {
        delaysOnClock = soak::ClickDelaysOnClockMs(heard.clicks, heardClock, sent.clicks, sentClock);
    }
    double drift = delaysOnClock.empty() ? NAN : soak::DriftMs(delaysOnClock);
    auto delays = std::minmax_element(heard.clickDelayMs.begin(), heard.clickDelayMs.end());
    std::vector<double> heardBreaks = Breaks(heard);
    std::vector<double> alone =
        delaysOnClock.empty() ? heardBreaks
                              : soak::BreaksOfTheSpeakersAlone(heardBreaks, heardClock, Breaks(sent), sentClock,
                                                               Median(delaysOnClock), CLOCKS_ERROR_MS);
    bool whole = alone.empty() && heard.clicks.size() == sent.clicks.size();

    printf("soak: %d s of sound through audio-passthrough on a private %s server\n", seconds,
           test_support::NameOf(kind));
    printf("clicks played %d\n", seconds - static_cast<int>(soak::FIRST_CLICK_SECONDS));
    ReportRecording("microphone", sent);
    ReportRecording("speakers", heard);
    if (heardClock.Fitted() && sentClock.Fitted()) {
        printf("recordings' rates against the steady clock: speakers %+.2e, microphone %+.2e\n", RateApart(heardClock),
               RateApart(sentClock));
    }
    printf("delay drift, first ten clicks to last ten, on the steady clock: %+.2f ms (%zu clicks paired)\n", drift,
           delaysOnClock.size());
    if (!heard.clickDelayMs.empty()) {
        printf("in the speakers' own samples: %+.2f ms (clicks off their second by %.2f to %.2f ms)\n",
               soak::DriftMs(heard.clickDelayMs), *delays.first, *delays.second);
    }
    for (const soak::SoakFindings::DelayStep& step : heard.delaySteps) {
        printf("delay step at %.1f s: %+.2f ms\n", step.atSeconds, step.byMs);
    }
    printf("the speakers' breaks: %zu the microphone's recording shares at once or one delay earlier (not the "
           "program's), %zu of their own%s\n",
           heardBreaks.size() - alone.size(), alone.size(), Times(alone).c_str());
    std::vector<std::string> changes = DelayChanges(debugLog);
    printf("the program's delay changes: %zu (times since the program started; the sound began %.1f s after it)\n",
           changes.size(), std::chrono::duration<double>(soundStart - programStart).count());
    for (const std::string& change : changes) printf("  %s\n", change.c_str());
    if (options.busyUntil > 0 && !delaysOnClock.empty()) ReportBusy(options, delaysOnClock);
    printf("resident memory: %ld kB at the start, %ld kB at the end, %ld kB at most (%+ld kB)\n", residentAtStart,
           residentAtEnd, residentMost, residentAtEnd - residentAtStart);
    printf("targets: no gap or jump of the speakers' own %s; drift under %.0f ms %s; memory flat (within %ld kB) %s\n",
           whole ? "met" : "MISSED", DRIFT_LIMIT_MS, std::fabs(drift) < DRIFT_LIMIT_MS ? "met" : "MISSED",
           FLAT_MEMORY_KB, std::labs(residentAtEnd - residentAtStart) <= FLAT_MEMORY_KB ? "met" : "MISSED");
    printf("the program %s\n", endedWell ? "ended with status 0 at the key" : "did NOT end with status 0");
    return endedWell && heard.clicks.size() > 1 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    std::optional<SoakOptions> options = ParseSoakOptions(argc, argv, &error);
    if (!options) {
        fprintf(stderr, "%s\n%s", error.c_str(), kSoakUsage);
        // A wrong command line has a status of its own, apart from the 1 of a failed run.
        return 2;
    }
    // Set up before RunSoak starts any process, so that an early signal also leads to an orderly
    // end.
    StopEarlyOnSignals();
    // A failure unwinds, so that the program, the players and the server are still stopped.
    try {
        return RunSoak(*options);
    } catch (const std::exception& failure) {
        fprintf(stderr, "soak: %s\n", failure.what());
        return 1;
    }
}
