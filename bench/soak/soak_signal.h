// The sound the soak benchmark plays into the microphone: a steady tone, so that a dropped
// or repeated stretch shows as a break in it, with a short click every second, so that the
// clicks' spacing on the speakers shows how the delay moves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace soak {

const int RATE = 44100;
// Not a whole number of cycles in 10 ms, nor in any span that a device moves sound in, so
// that dropping or repeating such a span still breaks the tone.
const double TONE_FREQUENCY = 1511.3;
const int TONE_AMPLITUDE = 8000;
const int CLICK_AMPLITUDE = 30000;
const double CLICK_SECONDS = 0.0005;
// The first click one second in, then one a second to the end.
const double FIRST_CLICK_SECONDS = 1;

// Mono 16-bit samples of the given length.
std::vector<int16_t> MakeSoakSignal(int seconds);

}  // namespace soak
