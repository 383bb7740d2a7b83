#!/usr/bin/python3
"""The error box as a window: what it shows, the ways to dismiss it, and where it falls back
when no window can be opened.

Usage: message_box_window_test.py SHOW_MESSAGE_BOX
"""

import subprocess
import sys
import unittest

from child_output import ChildOutput
from private_desktop import ERROR_TITLE, WAIT_LIMIT_S, PrivateDesktop, wait_until

# Each text must come out exactly as given: nothing in it read as markup or as a format.
# Each box is dismissed in another of the ways a user has.
BOXES = [
    ("Gerät <Mikrofon> & “Ω” 🎤", "Enter"),
    ("<b>not bold</b> &amp; &lt;i&gt;", "Escape"),
    ("100% sure: %s %d %%", "OK button"),
    ("first line\nsecond line", "closing the window"),
]

# Where no window can be opened, the box goes on to the next form without a word of its own.
NO_WINDOW_POSSIBLE = [
    ("no display named", {"DISPLAY": None}),
    ("a screen the display does not have", {"DISPLAY": lambda desktop: desktop.display + ".99"}),
    ("a Wayland display that is not there", {"DISPLAY": None, "GDK_BACKEND": None,
                                             "WAYLAND_DISPLAY": "no-such-compositor"}),
]

SHOW_MESSAGE_BOX = None
DESKTOP = None


def setUpModule():
    global DESKTOP
    DESKTOP = PrivateDesktop().__enter__()


def tearDownModule():
    DESKTOP.__exit__(None, None, None)


def dismiss(window, pid, way):
    if way == "Enter":
        DESKTOP.press_key(window, "Return")
    elif way == "Escape":
        DESKTOP.press_key(window, "Escape")
    elif way == "OK button":
        DESKTOP.click_ok(pid)
    else:
        DESKTOP.close_window(window)


class MessageBoxWindowTest(unittest.TestCase):
    def start(self, texts, **environment):
        # A locale of its own, so that a toolkit that switched the process's locale is caught.
        process = subprocess.Popen([SHOW_MESSAGE_BOX, *texts], env=DESKTOP.environment(LC_ALL="C.UTF-8", **environment),
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   start_new_session=True)
        self.addCleanup(self.stop, process)
        return process

    @staticmethod
    def stop(process):
        if process.poll() is None:
            process.kill()
        process.communicate()

    def test_each_box_shows_its_text_exactly_and_holds_the_caller_until_dismissed(self):
        # With every debug message of GLib on, a stray one on standard output would be seen.
        process = self.start([text for text, _ in BOXES], G_MESSAGES_DEBUG="all")
        output = ChildOutput(process.stdout)
        previous_window = None
        for number, (text, way) in enumerate(BOXES, start=1):
            window = wait_until(lambda: next_window(previous_window), f"box {number}")
            self.assertEqual(DESKTOP.window_title(window), ERROR_TITLE)
            dialogs = wait_until(lambda: described_dialogs(process.pid), f"the text of box {number}")
            self.assertEqual(len(dialogs), 1)
            self.assertEqual(dialogs[0].labels, [text])
            self.assertEqual(dialogs[0].buttons, ["OK"])
            self.assertEqual(dialogs[0].icons, 1)
            self.assertEqual(output.lines(), returns_up_to(number - 1), "the caller went on while the box was up")

            dismiss(window, process.pid, way)
            wait_until(lambda: output.lines() == returns_up_to(number), f"box {number} to return after {way}")
            self.assertNotIn(window, DESKTOP.error_windows())
            previous_window = window

        self.assertEqual(process.wait(timeout=WAIT_LIMIT_S), 0, process.stderr.read().decode())
        self.assertEqual(output.text(), "".join(line + "\n" for line in returns_up_to(len(BOXES))))

    def test_falls_back_silently_to_standard_error_where_no_window_can_be_opened(self):
        text = BOXES[0][0]
        for name, overrides in NO_WINDOW_POSSIBLE:
            with self.subTest(name):
                values = {variable: value(DESKTOP) if callable(value) else value
                          for variable, value in overrides.items()}
                process = self.start([text], **values)
                stdout, stderr = process.communicate(timeout=WAIT_LIMIT_S)
                self.assertEqual(process.returncode, 0, stderr.decode())
                self.assertEqual(stdout.decode(), "box 1 returned 1\n")
                self.assertEqual(stderr.decode(), f"{ERROR_TITLE}: {text}\n")


def returns_up_to(count):
    return [f"box {number} returned 1" for number in range(1, count + 1)]


def next_window(previous):
    """The one error window on screen once it is a new one; never two at a time."""
    windows = DESKTOP.error_windows()
    if len(windows) > 1:
        raise AssertionError(f"{len(windows)} error windows at once")
    return windows[0] if windows and windows[0] != previous else None


def described_dialogs(pid):
    dialogs = DESKTOP.dialogs_of(pid)
    return dialogs if dialogs and all(dialog.labels for dialog in dialogs) else None


if __name__ == "__main__":
    SHOW_MESSAGE_BOX = sys.argv.pop(1)
    unittest.main(warnings="ignore")
