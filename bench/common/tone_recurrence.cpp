/*
 * Computes how far three successive samples stray from a steady sine, and flags the frames where
 * that figure should not be used.
 */
#include "tone_recurrence.h"

#include <algorithm>
#include <cmath>

ToneRecurrence::ToneRecurrence(double toneHz, int rate) : twiceCos_(2 * std::cos(2 * M_PI * toneHz / rate)) {}

double ToneRecurrence::Remainder(double x0, double x1, double x2) const { return std::fabs(x0 - twiceCos_ * x1 + x2); }

std::vector<bool> MaskedFrames(size_t frames, const std::vector<FrameSpan>& spans) {
    std::vector<bool> masked(frames, false);
    for (const FrameSpan& span : spans) {
        for (size_t frame = span.first; frame < std::min(frames, span.last); ++frame) masked[frame] = true;
    }
    return masked;
}

// The recurrence at n reads three samples, so masking frame 10 alone also rules out 11 and 12.
bool RemainderMasked(const std::vector<bool>& masked, size_t n) { return masked[n] || masked[n - 1] || masked[n - 2]; }
