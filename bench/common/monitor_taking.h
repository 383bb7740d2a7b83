// How the speakers' monitor is taken: a sound server schedules a sink by what its monitor's
// recorders ask (their fragment size, how they read), so a figure holds only if it holds
// whichever way the monitor is recorded. Each way gives a two-channel recording of the
// microphone and the speakers (two_channel_recording.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "two_channel_recording.h"

enum class MonitorTaking {
    TwoSource,      // the benchmarks' own: both sources in one GStreamer pipeline on one clock
    Parecord20,     // parecord --latency-msec=20 on the monitor
    Parecord,       // parecord with its defaults
    Pulsesrc,       // GStreamer's pulsesrc with its defaults
};

// The option's word for each way ("own", "parecord-20", "parecord", "pulsesrc").
std::string TakingWord(MonitorTaking taking);
// What the tables call it.
std::string TakingName(MonitorTaking taking);
// A comma-separated list of the words; none when a word is not known.
std::optional<std::vector<MonitorTaking>> ParseTakings(const std::string& words);
extern const char kTakingWords[];

// The microphone (firstSource) and secondSource, taken this way, into path.
std::unique_ptr<TwoChannelRecording> MakeServerRecording(MonitorTaking taking, const std::string& firstSource,
                                                         const std::string& secondSource, int rate,
                                                         const std::string& path);
