"""What a child process has written on a pipe so far, read without blocking."""

import os


class ChildOutput:
    def __init__(self, pipe):
        self._fd = pipe.fileno()
        os.set_blocking(self._fd, False)
        self._data = b""

    def text(self):
        try:
            while chunk := os.read(self._fd, 65536):
                self._data += chunk
        except BlockingIOError:
            pass
        return self._data.decode(errors="replace")

    def lines(self):
        return self.text().splitlines()
