// Taking sound out of a stream without a break that can be heard: a stretch goes only where
// the sound after it carries on the sound before it (a whole number of a tone's periods, or
// near silence), and the two are faded into each other across the join.
#pragma once

#include <cstddef>
#include <vector>

// Appends the frames of interleaved samples at in to *out, less a stretch of fadeFrames to
// mostFrames frames from the block's start where such a join is found, and returns how many
// frames went (0 when none matched, or the block is too short for a join).
template <typename Sample>
size_t CutWhereSoundMatches(const Sample* in, size_t frames, size_t channels, size_t fadeFrames, size_t mostFrames,
                            std::vector<Sample>* out);
