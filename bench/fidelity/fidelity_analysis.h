// Reads a two-channel recording (microphone, speakers) of the tone track into each tone's
// figures at the speakers, and a recording of one start into that start's figures.
#pragma once

#include <optional>
#include <vector>

#include "tone_track.h"
#include "tone_windows.h"
#include "wav_file.h"

struct ToneFigures {
    double hz = 0;
    std::vector<ToneWindow> windows;  // at the speakers
    std::optional<Spread> sinadDb;
    std::optional<Spread> levelDb;   // against the microphone's level of the same tone
    std::optional<Spread> pitchPpm;  // against the microphone's pitch, from 2 s after the start
};

// Seconds into the recording.
struct SteadyInput {
    ToneTrackShape track;
    double toolStart = 0;
};

// The pitch counts from this long after the start.
constexpr double kPitchAfterStart = 2;

// One entry a tone of the track, without windows for a tone that did not reach the speakers.
std::vector<ToneFigures> AnalyseTones(const PcmAudio& audio, const SteadyInput& input);

struct StartFigures {
    bool toneBefore = false;  // the tone was in the microphone when the tool started
    std::optional<double> firstSound;  // seconds after the start
    size_t windows = 0;
    size_t below = 0;  // windows under kStartLimitDb
    std::optional<double> worstSinadDb;
};

constexpr double kStartLimitDb = 60;

// A start at `start` and stop at `stop` (seconds into the recording) with a steady tone
// already in the microphone: the speakers' windows from 50 ms after the first sound on.
StartFigures AnalyseStart(const PcmAudio& audio, double start, double stop, double toneHz, double level);
