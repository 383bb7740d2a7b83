// Reads the 16-bit PCM WAV files that the scripts write (sox's recordings of a run).
#pragma once

#include <string>

#include "tone_analysis.h"

namespace test_support {

struct WavSound {
    int rate = 0;
    int channels = 0;
    // Interleaved.
    Samples samples;
};

// Throws std::runtime_error when the file cannot be read or is not 16-bit PCM.
WavSound ReadWav(const std::string& path);

}  // namespace test_support
