"""What Wine's trace of a run tells of Wine's own state."""

import re

# The trace that shows Wine's own deadlock at the graph's stop: its filters, allocator and
# capture thread all trace on the quartz channel.
STOP_TRACE = "-all,+quartz"
TRACE_LINE = re.compile(r"^([0-9a-f]+):trace:(\w+):(\w+) (.*)$")


def wine_stop_deadlock(log, capture_name):
    """Wine 10's capture filter holds its state lock while its thread waits for a free block.
    The graph's stop pauses the renderer first, and a paused renderer keeps every block it holds
    until it is stopped; the capture filter's pause then waits for that lock for ever. In the
    trace: the capture's thread last asked the allocator for a block, and the graph's thread
    last paused the capture filter."""
    last = {}
    capture_thread = None
    with open(log, errors="replace") as messages:
        for line in messages:
            match = TRACE_LINE.match(line.rstrip("\n"))
            if match:
                thread, function, message = match.group(1), match.group(3), match.group(4)
                last[thread] = (function, message)
                if function == "stream_thread":
                    capture_thread = thread
    waiting = capture_thread is not None and last[capture_thread][0] == "BaseMemAllocator_GetBuffer"
    pausing = any(f == "filter_Pause" and f'L"{capture_name}"' in m for f, m in last.values())
    return waiting and pausing
