// A block in hand for a render device that has none of its own.
#pragma once

#include <gst/gst.h>

// PipeWire's own stream elements play each block in the graph cycle after it comes, and hold
// nothing more: a block a moment late (a busy or paused machine) leaves that cycle silent, a
// break in the sound. A block of silence ahead of the first block of each stream (a start, or
// a start again after a fault) keeps a cycle in hand from then on, for one cycle more delay.
void KeepBlockInHand(GstElement* device);
