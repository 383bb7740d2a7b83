// Reads a two-channel recording (microphone, speakers) into the benchmark's figures.
#pragma once

#include <optional>

#include "click_matching.h"
#include "click_track.h"
#include "latency_stats.h"
#include "wav_file.h"

struct AnalysisInput {
    ClickTrackShape shape;
    // The running time of the recording's first frame and, when a tool was started, of its
    // start, in seconds.
    double firstFrameTime = 0;
    std::optional<double> toolStart;
};

struct RecordingFigures {
    size_t clicksHeard = 0;  // at the microphone
    ClickPairing pairing;
    std::optional<LatencySummary> latency;  // seconds
    int breaks = 0;  // in the tone at the speakers, not explained by one at the microphone
    int microphoneBreaks = 0;
    std::optional<double> firstSound;  // seconds from the tool's start to sound at the speakers
};

RecordingFigures AnalyseRecording(const PcmAudio& audio, const AnalysisInput& input);
