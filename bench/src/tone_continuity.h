// Finds where the steady tone under the clicks breaks: silence put in by an underrun, or a
// splice where sound was skipped or repeated. A clean tone follows
// x[n] = 2 cos(w) x[n-1] - x[n-2]; a splice leaves a large remainder, and a run of samples
// near zero longer than the tone ever stays there is a gap.
#pragma once

#include <vector>

#include "wav_file.h"

struct ToneCheck {
    double toneHz = 1618;
    double toneAmplitude = 3277;  // in sample units
    double from = 0, to = 0;      // seconds into the recording
    std::vector<double> clicks;   // seconds; the clicks and their edges are passed over
    double clickSpan = 0.003;
};

// The times (seconds) where the tone breaks; breaks closer than 20 ms count as one.
std::vector<double> FindToneBreaks(const PcmAudio& audio, int channel, const ToneCheck& check);

// The breaks of the speaker channel that a break at the microphone, one delay earlier, does
// not explain.
std::vector<double> UnexplainedBreaks(const std::vector<double>& speakerBreaks, const std::vector<double>& microphoneBreaks,
                                      double delay);
