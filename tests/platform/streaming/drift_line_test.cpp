#include "streaming/drift_line.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Readings every 5 ms over spanMs that drift by slope a millisecond and swing about the line by
// a block's early and late coming (three early, one late), as what a device holds does.
DriftLine Drifting(double slope, double spanMs, double startMs = 1000) {
    static const double SWING_MS[] = {-1.25, -1.25, -1.25, 3.75};
    DriftLine line;
    int block = 0;
    for (double ms = 0; ms <= spanMs; ms += 5, ++block) line.Add(startMs + ms, 12 + slope * ms + SWING_MS[block % 4]);
    return line;
}

// The slope of readings that swing by milliseconds is read to a ppm, whatever time they start at.
TEST(DriftLineTest, GivesTheSlopeThroughTheSwing) {
    for (double slope : {2e-4, -2e-4, 5e-6, 0.0}) {
        for (double startMs : {0.0, 3.6e6}) {
            std::optional<double> found = Drifting(slope, 29000, startMs).Slope(10000);
            ASSERT_TRUE(found.has_value()) << "slope " << slope;
            EXPECT_NEAR(*found, slope, 1e-6) << "slope " << slope << ", from " << startMs << " ms";
        }
    }
}

// Readings over less than the span asked for give no slope, nor does a line cleared.
TEST(DriftLineTest, GivesNoSlopeBeforeTheSpanOrAfterAClear) {
    DriftLine line = Drifting(2e-4, 9995);
    EXPECT_FALSE(line.Slope(10000).has_value());
    line.Add(11000, 14);
    EXPECT_TRUE(line.Slope(10000).has_value());
    line.Clear();
    EXPECT_FALSE(line.Slope(0).has_value());
    line.Add(20000, 14);
    EXPECT_FALSE(line.Slope(0).has_value());
}

}  // namespace
