// When each sample of a recording arrived, on the system's steady clock. Each of a sound
// server's devices runs at a rate of its own (the private server's two null sinks part by some
// 5e-6, and both run about 2e-4 fast of the system clock), so one recording's sample count is
// no time base for another's: the delay from the microphone to the speakers is only seen where
// both are read on one clock. The recording's length is noted as it grows, and a line fitted to
// those notes gives each sample's time.
#pragma once

#include <vector>

namespace soak {

// The recording held this many samples at this time (seconds on the steady clock).
struct RecordingNote {
    double seconds;
    double samples;
};

class RecordingClock {
public:
    explicit RecordingClock(const std::vector<RecordingNote>& notes);

    // False from fewer than two notes at different times.
    bool Fitted() const { return samplesPerSecond_ > 0; }
    // When the sample with this index arrived, in seconds on the steady clock.
    double TimeOf(double sample) const { return (sample - samplesAtZero_) / samplesPerSecond_; }
    // As the device gave them against the steady clock.
    double SamplesPerSecond() const { return samplesPerSecond_; }

private:
    double samplesPerSecond_ = 0;
    double samplesAtZero_ = 0;
};

}  // namespace soak
