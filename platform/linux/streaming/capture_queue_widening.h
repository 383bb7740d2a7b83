// The queue after the capture device, narrow while the render device opens and wider once the
// sound flows: at the start the render device takes nothing for a fifth of a second or more
// while its stream opens, and what waited then would stay as delay; once it plays, a block that
// waits is one the sound server took late, and letting it go would splice the sound.
#pragma once

#include <gst/gst.h>

// The queue lets its oldest sound go past startLimit until flowingAfter of sound has passed
// through it, and past flowingLimit from then on, until its stream starts again (a restart).
void WidenOnceSoundFlows(GstElement* queue, GstClockTime startLimit, GstClockTime flowingLimit,
                         GstClockTime flowingAfter);
