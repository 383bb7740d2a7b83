// How fast a reading drifts: a straight line fitted by least squares to readings over time.
#pragma once

#include <optional>

class DriftLine {
public:
    void Clear();
    void Add(double atMs, double valueMs);
    // The line's slope, milliseconds a millisecond; none until its readings span leastSpanMs.
    std::optional<double> Slope(double leastSpanMs) const;

private:
    // Sums over the readings, their times taken from the first's, in seconds.
    double count_ = 0;
    double sumT_ = 0;
    double sumV_ = 0;
    double sumTT_ = 0;
    double sumTV_ = 0;
    double firstMs_ = 0;
    double lastMs_ = 0;
};
