/*
 * One pass over the channel counts the frames below the threshold, and a rise is reported only
 * once that count has reached quietFrames, so later peaks of the same click add no onset.
 */
#include "click_onsets.h"

std::vector<double> FindClickOnsets(const PcmAudio& audio, int channel, int threshold, size_t quietFrames) {
    std::vector<double> onsets;
    // Starts full so that a click with no quiet before it in the recording still counts.
    size_t quietRun = quietFrames;
    for (size_t frame = 0; frame < audio.Frames(); ++frame) {
        int value = audio.At(frame, channel);
        if (value < threshold) {
            ++quietRun;
            continue;
        }
        if (quietRun >= quietFrames) {
            double fraction = 0;
            if (frame > 0) {
                int before = audio.At(frame - 1, channel);
                // With threshold 100, a step from 0 to 400 at frame 10 gives 9.25.
                fraction = static_cast<double>(threshold - before) / (value - before);
            }
            onsets.push_back(static_cast<double>(frame) - 1 + fraction);
        }
        quietRun = 0;
    }
    return onsets;
}
