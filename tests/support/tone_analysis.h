// Measures recorded sound: raw interleaved 16-bit samples, as the scripted recording device
// and a sound server's recorder write them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

using Samples = std::vector<int16_t>;

// The whole file as native 16-bit samples; empty when it cannot be read.
Samples ReadSamples(const std::string& path);

// One channel out of interleaved samples.
Samples ChannelOf(const Samples& interleaved, int channels, int channel);

// The index of the first sample whose magnitude reaches threshold; the size when none does.
size_t FirstSoundAt(const Samples& samples, int threshold);

struct ToneMeasure {
    // From the count of sign changes.
    double frequency = 0;
    double rms = 0;
    // The part of the block's power that lies at the tone's frequency: near 1 for a clean
    // tone, lower for one with gaps, jumps or noise.
    double purity = 0;
};

// Measures samples [begin, begin + count) as a tone of the given frequency.
ToneMeasure MeasureTone(const Samples& samples, size_t begin, size_t count, int rate, double toneFrequency);

}  // namespace test_support
