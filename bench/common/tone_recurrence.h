// What both benchmarks' checks of the steady tone rest on. A clean sine follows
// x[n] = 2 cos(w) x[n-1] - x[n-2]: the remainder of that recurrence is noise on a whole tone
// and large where sound was skipped or repeated. Around a click it does not hold, so those
// frames are passed over.
#pragma once

#include <cstddef>
#include <vector>

class ToneRecurrence {
public:
    ToneRecurrence(double toneHz, int rate);

    // How far x0 strays from what the two samples before it, x1 and x2, foretell.
    double Remainder(double x0, double x1, double x2) const;

private:
    double twiceCos_;
};

// Frames first to last (not included); a span may run past the end.
struct FrameSpan {
    size_t first;
    size_t last;
};

// One flag a frame, set on the frames of the spans.
std::vector<bool> MaskedFrames(size_t frames, const std::vector<FrameSpan>& spans);

// Whether the remainder at frame n (at least 2) draws on a masked frame.
bool RemainderMasked(const std::vector<bool>& masked, size_t n);
