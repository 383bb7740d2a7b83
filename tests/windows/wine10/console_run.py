"""The Windows program run under Wine on a pseudo-terminal, as a user at a terminal runs it.

Wine gives a process without a terminal no console, and a key written to a pipe never
reaches it; on a terminal the key does. Wine's console draws each character between
cursor hide and show sequences, and a space as "erase to the end of the line, one column
right"; the text is decoded back from those, and any other sequence is kept as it came, so
that a comparison with the expected text shows it.
"""

import os
import pty
import re
import select
import signal
import termios
import time

WAIT_LIMIT_S = 60

CURSOR_VISIBILITY = re.compile(rb"\x1b\[\?25[lh]")
ERASE_TO_END = re.compile(rb"\x1b\[K")
COLUMNS_RIGHT = re.compile(rb"\x1b\[(\d*)C")


def decode_console(data):
    """The text the console drew, from what it wrote on the terminal."""
    data = CURSOR_VISIBILITY.sub(b"", data)
    data = ERASE_TO_END.sub(b"", data)
    data = COLUMNS_RIGHT.sub(lambda m: b" " * int(m.group(1) or b"1"), data)
    return data.decode("utf-8", errors="backslashreplace")


class ConsoleRun:
    """wine PROGRAM on a new pseudo-terminal; its Unix-side messages go to a log file."""

    def __init__(self, program, log_path, environment=None):
        self.raw = b""
        self.status = None
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                # The terminal passes the console's bytes as they are, line ends included.
                attributes = termios.tcgetattr(0)
                attributes[1] &= ~termios.OPOST
                termios.tcsetattr(0, termios.TCSANOW, attributes)
                log = os.open(log_path, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644)
                os.dup2(log, 2)
                os.execvpe("wine", ["wine", program], environment or os.environ)
            finally:
                os._exit(127)

    def text(self):
        return decode_console(self.raw)

    def _read(self, timeout_s):
        if select.select([self.fd], [], [], timeout_s)[0]:
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                chunk = b""
            self.raw += chunk
            return bool(chunk)
        return True

    def ended(self):
        if self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(status)
        return self.status is not None

    def wait_for_text(self, text, limit_s=WAIT_LIMIT_S):
        deadline = time.monotonic() + limit_s
        while text not in self.text():
            if time.monotonic() > deadline or not self._read(0.1) and self.ended():
                raise AssertionError(f"no {text!r} within {limit_s} s; the console showed:\n{self.text()}")

    def follow(self, seconds):
        """Reads what the console writes for a while."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if not self._read(min(0.1, max(0, deadline - time.monotonic()))):
                break

    def press_key(self, key):
        os.write(self.fd, key.encode())

    def wait_for_end(self, limit_s=WAIT_LIMIT_S):
        """The exit status, once the program has ended."""
        deadline = time.monotonic() + limit_s
        while not self.ended():
            if time.monotonic() > deadline:
                raise AssertionError(f"the program did not end within {limit_s} s")
            self._read(0.1)
        while self._read(0.05) and select.select([self.fd], [], [], 0)[0]:
            pass
        return self.status

    def stop(self):
        if not self.ended():
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
            self.status = -signal.SIGKILL
        os.close(self.fd)
