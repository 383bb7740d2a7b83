// Finds where clicks begin in one channel of a recording.
#pragma once

#include <vector>

#include "wav_file.h"

// Frame positions (with the fraction where the rise crosses the threshold) of every sample at
// or above threshold that follows at least quietFrames frames below it.
std::vector<double> FindClickOnsets(const PcmAudio& audio, int channel, int threshold, size_t quietFrames);
