#include "recording_clock.h"

namespace soak {

// Least squares: the recording grows in lumps as the server hands them over, and over minutes
// of notes a second apart the lumps' spread averages out.
RecordingClock::RecordingClock(const std::vector<RecordingNote>& notes) {
    if (notes.size() < 2) return;
    double meanSeconds = 0;
    double meanSamples = 0;
    for (const RecordingNote& note : notes) {
        meanSeconds += note.seconds / notes.size();
        meanSamples += note.samples / notes.size();
    }
    double spread = 0;
    double together = 0;
    for (const RecordingNote& note : notes) {
        spread += (note.seconds - meanSeconds) * (note.seconds - meanSeconds);
        together += (note.seconds - meanSeconds) * (note.samples - meanSamples);
    }
    if (spread <= 0) return;
    samplesPerSecond_ = together / spread;
    samplesAtZero_ = meanSamples - samplesPerSecond_ * meanSeconds;
}

}  // namespace soak
