/*
 * Readings are folded into running sums and not stored, so a slope costs the same however many
 * came.
 */
#include "streaming/drift_line.h"

void DriftLine::Clear() { *this = DriftLine(); }

void DriftLine::Add(double atMs, double valueMs) {
    if (count_ == 0) firstMs_ = atMs;
    lastMs_ = atMs;
    double t = (atMs - firstMs_) / 1000;
    count_ += 1;
    sumT_ += t;
    sumV_ += valueMs;
    sumTT_ += t * t;
    sumTV_ += t * valueMs;
}

std::optional<double> DriftLine::Slope(double leastSpanMs) const {
    if (count_ < 2 || lastMs_ - firstMs_ < leastSpanMs) return std::nullopt;
    double spread = count_ * sumTT_ - sumT_ * sumT_;
    // Readings all at one time leave nothing to divide by.
    if (spread <= 0) return std::nullopt;
    // From per second to per millisecond: 0.1 ms gained a second gives 0.0001.
    return (count_ * sumTV_ - sumT_ * sumV_) / spread / 1000;
}
