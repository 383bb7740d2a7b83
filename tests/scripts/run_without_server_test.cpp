// scripts/run-built on a machine that reaches no sound server, as a user runs it at a terminal
// and as CI runs it, with no standard input: it says so in one line, runs the program on a
// private server of its own, and leaves the two recordings and their picture, the speakers'
// holding the tone and the phrase that played into the microphone, at its level and as late
// as it says. The program's output is its own, and nothing of the server is left.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "expected_console_text.h"
#include "png_structure.h"
#include "program_session.h"
#include "pty_process.h"
#include "scripted_devices.h"
#include "subprocess.h"
#include "tone_analysis.h"
#include "wav_file.h"

namespace {

using test_support::Samples;

const char NO_SERVER_LINE[] =
    "run: no sound server answers (pactl info), so the program runs on a private one with two stand-in "
    "devices, and a tone and a phrase play into its microphone";
const char PLAYED_LINE[] = "run: the tone and the phrase have played; press a key to end";
const std::regex SUMMARY_LINE(
    "run: the speakers played what the microphone heard, at (-?[0-9]+\\.[0-9]) dB of its level, "
    "([0-9]+\\.[0-9]) ms after it");

const int RATE = 48000;
const double TONE_FREQUENCY = 1000;
// The tone plays at half of full scale, so its first sample over a tenth of it is its start.
const int TONE_START_LEVEL = 3277;
// Quieter than this is silence between the tone and the phrase.
const int QUIET_LEVEL = 328;
// The pause the script leaves between the tone and the phrase is longer than this.
const size_t PAUSE_BEFORE_PHRASE = RATE / 5;
// The delay from microphone to speakers on a private PulseAudio is milliseconds; this bounds it.
const size_t MOST_DELAY = RATE / 10;
// The speech is judged by its level in windows of this length.
const size_t ENVELOPE_WINDOW = RATE / 100;

enum class Input { Terminal, None };

const char* InputName(Input input) { return input == Input::Terminal ? "AtATerminal" : "WithNoStandardInput"; }

void PrintTo(Input input, std::ostream* out) { *out << InputName(input); }

std::string CaseName(const testing::TestParamInfo<Input>& info) { return InputName(info.param); }

struct ScriptRun {
    int status = -1;
    std::string output;
    std::string errors;
};

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Every process whose command line names the folder.
std::vector<std::string> ProcessesNaming(const std::string& folder) {
    std::vector<std::string> found;
    DIR* processes = opendir("/proc");
    for (dirent* entry; processes && (entry = readdir(processes));) {
        std::string commandLine = ReadFile(std::string("/proc/") + entry->d_name + "/cmdline");
        if (commandLine.find(folder) != std::string::npos) found.push_back(commandLine);
    }
    if (processes) closedir(processes);
    return found;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* directory = opendir(folder.c_str());
    for (dirent* entry; directory && (entry = readdir(directory));) {
        if (entry->d_name[0] != '.') names.push_back(entry->d_name);
    }
    if (directory) closedir(directory);
    return names;
}

// The first loud sample after the tone that follows a pause.
size_t PhraseStart(const Samples& sound, size_t toneStart) {
    size_t lastLoud = toneStart;
    for (size_t i = toneStart; i < sound.size(); ++i) {
        if (std::abs(sound[i]) < QUIET_LEVEL) continue;
        if (i - lastLoud > PAUSE_BEFORE_PHRASE) return i;
        lastLoud = i;
    }
    return sound.size();
}

size_t LastLoud(const Samples& sound) {
    for (size_t i = sound.size(); i > 0; --i) {
        if (std::abs(sound[i - 1]) >= QUIET_LEVEL) return i - 1;
    }
    return 0;
}

// The root-mean-square of each window of [begin, begin + count).
std::vector<double> Envelope(const Samples& sound, size_t begin, size_t count) {
    std::vector<double> levels;
    for (size_t window = begin; window + ENVELOPE_WINDOW <= begin + count; window += ENVELOPE_WINDOW) {
        double energy = 0;
        for (size_t i = window; i < window + ENVELOPE_WINDOW; ++i) energy += static_cast<double>(sound[i]) * sound[i];
        levels.push_back(std::sqrt(energy / ENVELOPE_WINDOW));
    }
    return levels;
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
    double meanA = 0, meanB = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        meanA += a[i] / a.size();
        meanB += b[i] / b.size();
    }
    double product = 0, squaresA = 0, squaresB = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        product += (a[i] - meanA) * (b[i] - meanB);
        squaresA += (a[i] - meanA) * (a[i] - meanA);
        squaresB += (b[i] - meanB) * (b[i] - meanB);
    }
    return product / std::sqrt(squaresA * squaresB);
}

double EnergyOf(const std::vector<double>& envelope) {
    double energy = 0;
    for (double level : envelope) energy += level * level;
    return energy;
}

class RunWithoutServerTest : public testing::TestWithParam<Input> {
protected:
    // Clients look for the server where none listens; the script's own folder is made in ours.
    std::vector<std::string> Environment() const {
        std::vector<std::string> environment = test_support::HeadlessProgramEnvironment();
        environment.push_back("AUDIO_TEST_SHOWN_PROVIDERS=pulsedeviceprovider");
        environment.push_back("PULSE_SERVER=unix:" + files_.FileNamed("no-server"));
        environment.push_back("TMPDIR=" + Folder());
        return environment;
    }

    std::string Folder() const { return files_.FileNamed("work"); }
    std::string Results() const { return files_.FileNamed("first-run"); }

    ScriptRun RunWithNoInput() const {
        std::string errorsPath = files_.FileNamed("errors.txt");
        ScriptRun run;
        run.status = test_support::Run({"sh", "-c", "errors=$1; shift; exec \"$@\" 2>\"$errors\"", "sh", errorsPath,
                                        AP_RUN_BUILT, AP_BUILD_DIR, Results()},
                                       Environment(), &run.output);
        run.errors = ReadFile(errorsPath);
        return run;
    }

    // Its key once the script says the sound has played.
    ScriptRun RunAtTerminal() const {
        test_support::PtyOptions options;
        options.environment = Environment();
        options.separateStdout = true;
        test_support::PtyProcess script({AP_RUN_BUILT, AP_BUILD_DIR, Results()}, options);
        EXPECT_TRUE(script.WaitFor(PLAYED_LINE)) << script.TerminalOutput();
        script.Type("k");
        test_support::ExitResult result = script.WaitForExit();
        ScriptRun run;
        run.status = result.exited ? result.code : -1;
        run.output = script.StandardOutput();
        run.errors = std::regex_replace(script.TerminalOutput(), std::regex("\r\n"), "\n");
        return run;
    }

    void SetUp() override { test_support::Run({"mkdir", Folder()}, {}); }

    test_support::ScriptedDevices files_;
};

TEST_P(RunWithoutServerTest, RunsOnAPrivateServerAndShowsTheSoundPassing) {
    ScriptRun run = GetParam() == Input::Terminal ? RunAtTerminal() : RunWithNoInput();
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, test_support::TypicalRunOutput());

    std::vector<std::string> lines = LinesOf(run.errors);
    std::vector<std::string> expected = {NO_SERVER_LINE};
    if (GetParam() == Input::Terminal) expected.push_back(PLAYED_LINE);
    expected.push_back("run: the recordings and their picture are in " + Results() +
                       ": microphone.wav, speakers.wav, spectrogram.png");
    ASSERT_EQ(lines.size(), expected.size() + 1) << run.errors;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]);
    std::smatch summary;
    ASSERT_TRUE(std::regex_match(lines.back(), summary, SUMMARY_LINE)) << lines.back();
    double level = std::stod(summary[1]);
    double delayMs = std::stod(summary[2]);

    EXPECT_TRUE(test_support::IsWholePng(ReadFile(Results() + "/spectrogram.png")));

    PcmAudio microphone = ReadWav(Results() + "/microphone.wav");
    PcmAudio speakers = ReadWav(Results() + "/speakers.wav");
    ASSERT_EQ(microphone.rate, RATE);
    ASSERT_EQ(speakers.rate, RATE);
    ASSERT_EQ(microphone.channels, 1);
    ASSERT_EQ(speakers.channels, 1);
    ASSERT_EQ(microphone.samples.size(), speakers.samples.size());

    // The tone, as late as the script says and at the microphone's level and pitch.
    size_t toneStart = test_support::FirstSoundAt(microphone.samples, TONE_START_LEVEL);
    size_t heardStart = test_support::FirstSoundAt(speakers.samples, TONE_START_LEVEL);
    ASSERT_LT(toneStart, microphone.samples.size());
    ASSERT_LT(heardStart, speakers.samples.size()) << "nothing reached the speakers";
    ASSERT_GE(heardStart, toneStart);
    size_t delay = heardStart - toneStart;
    EXPECT_LT(delay, MOST_DELAY);
    EXPECT_NEAR(delayMs, 1000.0 * delay / RATE, 0.06);
    test_support::ToneMeasure sent = test_support::MeasureTone(microphone.samples, toneStart + RATE / 10, RATE / 5, RATE, TONE_FREQUENCY);
    test_support::ToneMeasure heard = test_support::MeasureTone(speakers.samples, heardStart + RATE / 10, RATE / 5, RATE, TONE_FREQUENCY);
    EXPECT_NEAR(heard.frequency, TONE_FREQUENCY, 10);
    // Within what a pause of the whole machine (machine_pauses.h) would take from it.
    EXPECT_GT(heard.purity, 0.9);
    EXPECT_NEAR(20 * std::log10(heard.rms / sent.rms), 0, 0.5);

    // The phrase after it, its rises and falls, at the microphone's level.
    size_t phraseStart = PhraseStart(microphone.samples, toneStart);
    size_t phraseEnd = LastLoud(microphone.samples);
    ASSERT_LT(phraseStart, phraseEnd) << "no phrase after the tone";
    size_t length = phraseEnd - phraseStart;
    EXPECT_GT(length, static_cast<size_t>(RATE)) << "a phrase of less than a second";
    ASSERT_LE(phraseStart + delay + length, speakers.samples.size());
    std::vector<double> spoken = Envelope(microphone.samples, phraseStart, length);
    std::vector<double> played = Envelope(speakers.samples, phraseStart + delay, length);
    EXPECT_GT(Correlation(spoken, played), 0.98);
    EXPECT_NEAR(10 * std::log10(EnergyOf(played) / EnergyOf(spoken)), 0, 0.5);
    EXPECT_NEAR(level, 0, 0.5);

    // The server and its helpers are gone, and their folder with them.
    EXPECT_EQ(ProcessesNaming(Folder()), std::vector<std::string>());
    EXPECT_EQ(FolderEntries(Folder()), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Inputs, RunWithoutServerTest, testing::Values(Input::Terminal, Input::None), CaseName);

}  // namespace
