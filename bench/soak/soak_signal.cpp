#include "soak_signal.h"

#include <algorithm>
#include <cmath>

namespace soak {

std::vector<int16_t> MakeSoakSignal(int seconds) {
    const size_t count = static_cast<size_t>(seconds) * RATE;
    const size_t clickLength = static_cast<size_t>(CLICK_SECONDS * RATE);
    const double step = 2 * M_PI * TONE_FREQUENCY / RATE;
    std::vector<int16_t> samples(count);
    for (size_t index = 0; index < count; ++index) {
        double value = TONE_AMPLITUDE * std::sin(step * static_cast<double>(index));
        size_t sinceClick = (index + RATE - static_cast<size_t>(FIRST_CLICK_SECONDS * RATE)) % RATE;
        if (index >= static_cast<size_t>(FIRST_CLICK_SECONDS * RATE) && sinceClick < clickLength) value += CLICK_AMPLITUDE;
        samples[index] = static_cast<int16_t>(std::clamp(std::lround(value), -32767L, 32767L));
    }
    return samples;
}

}  // namespace soak
