/*
 * Fills in a click track's shape and lets MakeClickTrack produce the samples.
 */
#include "soak_signal.h"

#include "click_track.h"

namespace soak {

std::vector<int16_t> MakeSoakSignal(int seconds) {
    ClickTrackShape shape;
    shape.rate = RATE;
    shape.leadInSeconds = FIRST_CLICK_SECONDS;
    shape.clicksSeconds = seconds - FIRST_CLICK_SECONDS;
    shape.tailSeconds = 0;
    // Equal limits leave no room for irregular gaps, so clicks come exactly a second apart.
    shape.minimumGapSeconds = 1;
    shape.maximumGapSeconds = 1;
    shape.toneHz = TONE_FREQUENCY;
    // Levels are fractions of full scale.
    shape.toneLevel = TONE_AMPLITUDE / kFullScale;
    shape.clickLevel = CLICK_AMPLITUDE / kFullScale;
    shape.clickLengthSeconds = CLICK_SECONDS;
    return MakeClickTrack(shape).samples;
}

}  // namespace soak
