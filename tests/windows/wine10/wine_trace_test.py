"""The deadlock reading, on traces of Wine 10's own stops: one that deadlocked, one that
stopped, one whose capture thread was waiting for sound, not for a block, one that never
stopped, and none at all."""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from wine_trace import wine_stop_deadlock  # noqa: E402

CAPTURE = "Front Mic (IDT High Definition "
RUNNING = """\
0148:trace:quartz:stream_thread Sending buffer 014EDF70.
0148:trace:quartz:dsound_render_sink_Receive filter 003F65E8, sample 014EDF70.
0144:trace:quartz:get_write_pos Blocked: too full 0.15 / 0.15
"""
WAITING_FOR_A_BLOCK = "0148:trace:quartz:BaseMemAllocator_GetBuffer allocator 014E9950, sample 0324FEF0, flags 0.\n"
WAITING_FOR_SOUND = "0148:trace:quartz:StdMediaSample2_GetSize StdMediaSample2_GetSize()\n"
PAUSES = """\
0024:trace:quartz:filter_Pause filter 003F65E0 L"Speakers/HP (IDT High Definitio".
0024:trace:quartz:filter_Pause filter 003F6170 L"Front Mic (IDT High Definition ".
"""
STOPS = PAUSES + """\
0024:trace:quartz:filter_Stop filter 003F65E8 L"Speakers/HP (IDT High Definitio".
0148:trace:quartz:stream_thread State is 0x1; resetting.
0024:trace:quartz:filter_Stop filter 003F6178 L"Front Mic (IDT High Definition ".
"""

CASES = [
    ("deadlocked: the capture thread waits for a block, the capture filter's pause for it",
     RUNNING + WAITING_FOR_A_BLOCK + PAUSES, True),
    ("stopped", RUNNING + WAITING_FOR_A_BLOCK + STOPS, False),
    ("paused while the capture thread waits for sound", RUNNING + WAITING_FOR_A_BLOCK + WAITING_FOR_SOUND + PAUSES,
     False),
    ("a run that never reached the stop", RUNNING + WAITING_FOR_A_BLOCK, False),
    ("no trace at all", "", False),
]


def main():
    failed = []
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, "wine.log")
        for name, text, deadlocked in CASES:
            with open(log, "w") as trace:
                trace.write("wine: a line that is not a trace line\n" + text)
            if wine_stop_deadlock(log, CAPTURE) != deadlocked:
                failed.append(name)
    if failed:
        print("the deadlock reading was wrong on: " + "; ".join(failed), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
