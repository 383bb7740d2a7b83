/*
 * Turns a raw recording into figures that a test can compare. Samples are loaded whole, and can be
 * split by channel and searched for the first sound. A block is then measured in one pass that
 * gathers its energy, sign changes and correlation with the expected tone.
 */
#include "tone_analysis.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace test_support {

Samples ReadSamples(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // An odd last byte is dropped: 5 bytes give 2 samples.
    Samples samples(bytes.size() / sizeof(int16_t));
    for (size_t i = 0; i < samples.size(); ++i) {
        // Low byte first: 0x34 0x12 becomes 0x1234. The uint8_t casts keep a negative char from
        // filling the upper bits.
        samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                          (static_cast<uint16_t>(static_cast<uint8_t>(bytes[2 * i + 1])) << 8));
    }
    return samples;
}

Samples ChannelOf(const Samples& interleaved, int channels, int channel) {
    Samples one;
    for (size_t i = static_cast<size_t>(channel); i < interleaved.size(); i += static_cast<size_t>(channels)) {
        one.push_back(interleaved[i]);
    }
    return one;
}

size_t FirstSoundAt(const Samples& samples, int threshold) {
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) >= threshold) return i;
    }
    return samples.size();
}

ToneMeasure MeasureTone(const Samples& samples, size_t begin, size_t count, int rate, double toneFrequency) {
    ToneMeasure measure;
    if (begin >= samples.size() || count == 0) return measure;
    size_t end = std::min(samples.size(), begin + count);
    double energy = 0, inPhase = 0, quadrature = 0;
    size_t signChanges = 0;
    const double step = 2 * M_PI * toneFrequency / rate;
    for (size_t i = begin; i < end; ++i) {
        double value = samples[i];
        energy += value * value;
        inPhase += value * std::cos(step * static_cast<double>(i));
        quadrature += value * std::sin(step * static_cast<double>(i));
        if (i > begin && (samples[i] < 0) != (samples[i - 1] < 0)) ++signChanges;
    }
    double n = static_cast<double>(end - begin);
    // A period has two sign changes: 200 of them in 4800 samples at 48000 Hz give 200 / 2 / 0.1 =
    // 1000 Hz.
    measure.frequency = signChanges / 2.0 / (n / rate);
    measure.rms = std::sqrt(energy / n);
    // A sine of amplitude A over whole periods has energy A*A*n/2 and a correlation of A*n/2,
    // which makes this 1. Silence gives 0.
    measure.purity = energy > 0 ? 2 * (inPhase * inPhase + quadrature * quadrature) / n / energy : 0;
    return measure;
}

}  // namespace test_support
