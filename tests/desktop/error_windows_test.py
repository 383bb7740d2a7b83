#!/usr/bin/python3
"""The program's failures as windows on a desktop: one window for each report, in the order
of the reports, each holding the program until a key dismisses it.

The program runs with the system's sound device providers hidden, so that it reports
failures wherever it runs. The same run without a display, where the reports go to standard
error, tells which reports and which lines to expect.

Usage: error_windows_test.py AUDIO_PASSTHROUGH ARTEFACT_DIRECTORY
"""

import os
import signal
import subprocess
import sys
import termios
import unittest

from child_output import ChildOutput
from private_desktop import ERROR_TITLE, WAIT_LIMIT_S, PrivateDesktop, wait_until

# The scripted devices' provider, with nothing scripted, hides the machine's own devices.
NO_SOUND_DEVICES = {"AUDIO_TEST_DEVICES": "/dev/null"}
# The first report comes from looking for the capture device: either the device enumeration
# is not there, or the category it enumerates is empty.
FIRST_REPORTS = ("The operation is not implemented.", "Unknown Error: 0x 1")
PROMPT = "Close the window to exit or hit any key"
DISMISSING_KEYS = ("Return", "Escape")
SINGLE_KEY_MODES = termios.ICANON | termios.ECHO
STANDARD_ERROR_PREFIX = ERROR_TITLE + ": "

PROGRAM = None
ARTEFACTS = None
DESKTOP = None
# What the run without a display showed, in order: ("box", text) or ("line", text).
EXPECTED = None


def setUpModule():
    global DESKTOP, EXPECTED
    EXPECTED = run_without_display()
    DESKTOP = PrivateDesktop().__enter__()


def tearDownModule():
    DESKTOP.__exit__(None, None, None)


def run_without_display():
    # Standard output and standard error on one pipe keep the order of lines and boxes.
    environment = {name: value for name, value in os.environ.items() if name not in ("DISPLAY", "WAYLAND_DISPLAY")}
    completed = subprocess.run([PROGRAM], env={**environment, **NO_SOUND_DEVICES}, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                               timeout=WAIT_LIMIT_S, start_new_session=True)
    if completed.returncode != 0:
        raise AssertionError(f"the program without a display ended with {completed.returncode}:\n{completed.stdout}")
    return [("box", line[len(STANDARD_ERROR_PREFIX):]) if line.startswith(STANDARD_ERROR_PREFIX) else ("line", line)
            for line in completed.stdout.splitlines()]


def expected_boxes():
    return [text for kind, text in EXPECTED if kind == "box"]


def lines_before_box(index):
    """The lines written on standard output before the box with this index was shown."""
    lines, boxes = [], 0
    for kind, text in EXPECTED:
        if kind == "box":
            if boxes == index:
                break
            boxes += 1
        else:
            lines.append(text)
    return lines


def local_modes(terminal):
    return termios.tcgetattr(terminal)[3] & SINGLE_KEY_MODES


class ProgramOnDesktop:
    """The program started on the private desktop, with a terminal of its own as input, so that
    it switches that terminal to single keys as it does for a user."""

    def __init__(self, test):
        self.controller, self.terminal = os.openpty()
        test.addCleanup(os.close, self.controller)
        test.addCleanup(os.close, self.terminal)
        self.modes_before = local_modes(self.terminal)
        self.errors = open(os.path.join(DESKTOP.directory, f"program-{id(self)}.err"), "w+")
        test.addCleanup(self.errors.close)
        self.process = subprocess.Popen([PROGRAM], env=DESKTOP.environment(**NO_SOUND_DEVICES), stdin=self.terminal,
                                        stdout=subprocess.PIPE, stderr=self.errors, start_new_session=True)
        test.addCleanup(self.stop)
        self.output = ChildOutput(self.process.stdout)
        self.shown_window = None

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.communicate()

    def in_single_key_modes(self):
        return local_modes(self.terminal) == 0

    def next_window_or_prompt(self):
        """Waits for the next error window, or for the prompt once there are no more reports."""
        def seen():
            windows = DESKTOP.error_windows()
            if len(windows) > 1:
                raise AssertionError(f"{len(windows)} error windows at once")
            if windows and windows[0] != self.shown_window:
                return windows[0]
            if PROMPT in self.output.lines():
                return "prompt"
            if self.process.poll() is not None:
                raise AssertionError(f"the program ended with {self.process.returncode} before the prompt")
            return None

        found = wait_until(seen, "an error window or the prompt")
        if found == "prompt":
            return None
        self.shown_window = found
        return found

    def dialog_text(self):
        def one_dialog():
            dialogs = DESKTOP.dialogs_of(self.process.pid)
            return dialogs if dialogs and all(dialog.labels for dialog in dialogs) else None

        dialogs = wait_until(one_dialog, "the dialog's text")
        if len(dialogs) != 1:
            raise AssertionError(f"{len(dialogs)} dialogs at once")
        return "\n".join(dialogs[0].labels)

    def dismiss(self, key):
        window = self.shown_window
        DESKTOP.press_key(window, key)
        wait_until(lambda: window not in DESKTOP.error_windows(), "the window to go after " + key)


class ProgramWithoutDisplayTest(unittest.TestCase):
    def test_reports_the_expected_failures_on_standard_error(self):
        boxes = expected_boxes()
        self.assertIn(boxes[0], FIRST_REPORTS)
        self.assertGreaterEqual(len(boxes), 2)
        self.assertEqual(EXPECTED[-1], ("line", PROMPT))


class ErrorWindowsTest(unittest.TestCase):
    def test_each_report_is_a_window_that_holds_the_program_until_a_key(self):
        program = ProgramOnDesktop(self)
        wait_until(program.in_single_key_modes, "the program to switch its terminal to single keys")
        shown = []
        while window := program.next_window_or_prompt():
            index = len(shown)
            self.assertEqual(DESKTOP.window_title(window), ERROR_TITLE)
            shown.append(program.dialog_text())
            self.assertEqual(program.output.lines(), lines_before_box(index),
                             f"the lines written before box {index + 1}")
            self.assertTrue(program.in_single_key_modes(), "a box changed the terminal's modes")
            if index == 0:
                screenshot = os.path.join(ARTEFACTS, "error_dialog.png")
                DESKTOP.save_screenshot(window, screenshot)
                print(f"\nscreenshot of the first error box: {screenshot}", file=sys.stderr)
            program.dismiss(DISMISSING_KEYS[index % len(DISMISSING_KEYS)])

        self.assertEqual(shown, expected_boxes())
        # Nothing but the program's own lines on standard output, and no box fell back to standard error.
        self.assertEqual(program.output.lines(), [text for kind, text in EXPECTED if kind == "line"])
        program.errors.seek(0)
        self.assertNotIn(STANDARD_ERROR_PREFIX, program.errors.read())

        os.write(program.controller, b"q")
        self.assertEqual(program.process.wait(timeout=WAIT_LIMIT_S), 0)
        self.assertEqual(local_modes(program.terminal), program.modes_before)

    def test_a_signal_during_a_later_box_still_restores_the_terminal(self):
        for signal_number in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal.Signals(signal_number).name):
                program = ProgramOnDesktop(self)
                self.assertIsNotNone(program.next_window_or_prompt())
                program.dismiss("Return")
                self.assertIsNotNone(program.next_window_or_prompt())
                program.process.send_signal(signal_number)
                self.assertEqual(program.process.wait(timeout=WAIT_LIMIT_S), -signal_number)
                self.assertEqual(local_modes(program.terminal), program.modes_before)


if __name__ == "__main__":
    PROGRAM, ARTEFACTS = sys.argv.pop(1), sys.argv.pop(1)
    NO_SOUND_DEVICES["GST_PLUGIN_PATH"], NO_SOUND_DEVICES["GST_REGISTRY"] = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main(warnings="ignore")
