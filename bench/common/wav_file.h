// 16-bit PCM WAV files: the click track the feeder plays, the recording the analysis reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PcmAudio {
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;  // interleaved

    size_t Frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
    int16_t At(size_t frame, int channel) const { return samples[frame * static_cast<size_t>(channels) + static_cast<size_t>(channel)]; }
};

// Both throw std::runtime_error on failure.
void WriteWav(const std::string& path, const PcmAudio& audio);
PcmAudio ReadWav(const std::string& path);
