// Between a sample's own type and the double that sound is worked on in.
#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

// Integer samples are rounded and held at full scale instead of wrapping.
template <typename Sample>
Sample SampleFrom(double value) {
    if constexpr (std::is_integral_v<Sample>) {
        double rounded = std::round(value);
        if (rounded > std::numeric_limits<Sample>::max()) return std::numeric_limits<Sample>::max();
        if (rounded < std::numeric_limits<Sample>::min()) return std::numeric_limits<Sample>::min();
        return static_cast<Sample>(rounded);
    } else {
        return static_cast<Sample>(value);
    }
}
