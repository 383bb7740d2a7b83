// The sound played into the microphone: steady tones one after another, each after a short
// silence, so that each can be told apart at the speakers by where it starts.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "wav_file.h"

struct ToneTrackShape {
    int rate = 48000;
    // A third of a hertz off the round figures, so that no tone repeats within a few samples
    // (12 kHz is a quarter of 48 kHz) and its rounding to 16 bits is noise, not a pattern.
    std::vector<double> tonesHz{1000.3, 5000.3, 12000.3, 17000.3};
    double toneSeconds = 5;
    // Longer than any measured tool's delay, so that each tone comes out of quiet.
    double gapSeconds = 0.3;
    double level = 0.5012;  // -6 dBFS
    // Silence ahead of the first tone's gap: the tones begin that long after the player starts.
    double leadSeconds = 0;
};

std::vector<int16_t> MakeToneTrack(const ToneTrackShape& shape);

double ToneTrackSeconds(const ToneTrackShape& shape);

// Seconds into the recording where the channel first reaches a quarter of the level, at or
// after from and after at least quietSeconds below a twentieth of it; none if it never does.
std::optional<double> ToneOnset(const PcmAudio& audio, int channel, double from, double level, double quietSeconds);
