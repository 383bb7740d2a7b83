// The threads that carry the sound run at real-time priority where the machine grants it, so
// that a machine busy on every processor (a parallel build) cannot keep them from the devices
// for longer than the devices hold: past that the sound breaks.
#pragma once

#include <functional>

// Makes the calling thread a real-time one: by the program's own right to it (a privileged user,
// or a limit on real-time priority that allows it, as the audio group is given), else by asking
// the desktop's RealtimeKit. Where neither grants it the thread runs on as it was. Whether it
// now runs at real-time priority.
bool RaiseThreadToRealtime();

// Runs start, then raises every thread of the process that it left running and that was not
// there before: the threads of the sound server's client library, which tell nothing of
// themselves to the graph, as GStreamer's own streaming threads do. GStreamer 1.22's PulseAudio
// elements tell of none of them; 1.26's sink tells of its own, but only once the sound flows,
// and the source still of none. A thread raised already is left as it is.
void RaiseThreadsStartedBy(const std::function<void()>& start);
