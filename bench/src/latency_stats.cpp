/*
 * The median is read from a sorted copy, and the drift reuses it on the two ends of the delays,
 * which must therefore arrive in time order.
 */
#include "latency_stats.h"

#include <algorithm>

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

LatencySummary Summarise(const std::vector<double>& delays) {
    LatencySummary summary;
    summary.median = Median(delays);
    summary.worst = *std::max_element(delays.begin(), delays.end());
    // Ten delays give quarters of 2; three give 0, raised to 1 because Median needs a value.
    size_t quarter = std::max<size_t>(1, delays.size() / 4);
    auto first = std::vector<double>(delays.begin(), delays.begin() + static_cast<long>(quarter));
    auto last = std::vector<double>(delays.end() - static_cast<long>(quarter), delays.end());
    summary.drift = Median(last) - Median(first);
    return summary;
}
