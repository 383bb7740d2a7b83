// The figures the table gives for one set of click delays.
#pragma once

#include <vector>

struct LatencySummary {
    double median = 0;
    double worst = 0;  // the largest
    double drift = 0;  // the median of the last quarter less that of the first
};

// Needs at least one delay.
LatencySummary Summarise(const std::vector<double>& delays);

double Median(std::vector<double> values);
