// A sine fitted to a short window of sound by least squares: its amplitude, frequency and
// what is left once it and a constant offset are taken away (noise and distortion), whence
// the window's SINAD.
#pragma once

#include <cstddef>

struct SineFit {
    double amplitude = 0;
    double omega = 0;          // radians per sample
    double residualPower = 0;  // mean square of what the sine and the offset leave

    // Signal over noise and distortion; 200 dB for a window that the sine fits exactly.
    double SinadDb() const;
};

// Fits a sine near omegaGuess (radians per sample) to samples[0, count): first the frequency
// within searchShare of the guess that holds the most power, then frequency, amplitude, phase
// and offset refined together (the four-parameter fit of IEEE 1057).
SineFit FitSine(const double* samples, size_t count, double omegaGuess, double searchShare);
