"""The Windows program under Wine 10, on a private PulseAudio and a private X display, run on
a terminal as a user runs it: what it writes, the sound at the speakers, the error box, a
server that goes away, the key and the exit status.

Usage: checks.py PROGRAM.exe WORK_DIRECTORY [CHECK...]   (passthrough, missing_microphone,
                                                         server_stopped; all by default)
"""

import contextlib
import os
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import tone  # noqa: E402
from console_run import ConsoleRun  # noqa: E402
from wine_trace import STOP_TRACE, wine_stop_deadlock  # noqa: E402
from servers import PrivateDisplay, PrivatePulse, make_wine_prefix, stop_process, wait_until  # noqa: E402

CAPTURE_NAME = "Front Mic (IDT High Definition "
RENDER_NAME = "Speakers/HP (IDT High Definitio"
TRACE = "".join(str(i) for i in range(31))
PROMPT = "Close the window to exit or hit any key"
KEY = "x"
# Wine's text for VFW_E_NOT_FOUND: its quartz has none of its own for this code and writes the
# code itself, which the box then shows as the platform wrote it.
NOT_FOUND_TEXT = "Error: 0x80040216"

# The tone at the speakers is the tone fed to the microphone: the same level on each channel
# within a small part of a decibel, the same pitch within a tenth of a hertz.
LEVEL_TOLERANCE_DB = 0.5
PITCH_TOLERANCE_HZ = 0.1
SETTLE_S = 1.5
RECORD_S = 2.0
KEY_END_LIMIT_S = 20


def trace(candidate, wanted):
    return [TRACE, f"{candidate} {wanted}"]


def route(name):
    return [f"{name} found", "Device initiation successful...", f"Addition of {name} successful..."]


RENDER_ROUTE = trace(RENDER_NAME, RENDER_NAME) + route(RENDER_NAME)
CONNECTED_RUN = (trace(CAPTURE_NAME, CAPTURE_NAME) + route(CAPTURE_NAME) + RENDER_ROUTE + [
    "Input Pin Enumeration successful...", "Capture pin found", "Output Pin Enumeration successful...",
    "Audio Input Pin (rendered) found", "Pin connection successful...", "You must be listening to something!!!",
    PROMPT])
# Without the microphone, the speakers' monitor is the one capture device whose name has 31
# characters.
CAPTURE_MISSING = trace("Monitor of Speakers/HP (IDT Hig", CAPTURE_NAME)
MISSING_RUN = CAPTURE_MISSING + RENDER_ROUTE + [
    "Output Pin Enumeration successful...", "Audio Input Pin (rendered) found",
    "You must be listening to something!!!", PROMPT]


def console_text(lines):
    return "".join(line + "\r\n" for line in lines)


def expect_text(run, lines, key_pressed=False):
    wanted = console_text(lines)
    # Wine's console may echo the key at the cursor as the program ends, before it draws the
    # pending line end; that is the console's, not the program's.
    echoed = wanted[:-2] + KEY + "\r\n" if key_pressed else wanted
    if run.text() not in (wanted, echoed):
        raise AssertionError(f"the console showed\n{run.text()!r}\ninstead of\n{wanted!r}")


class WineStopDeadlock(Exception):
    """Wine's graph stopped in its own deadlock; the program's end could not be seen."""


def expect_key_ends_run(run, log=None):
    run.press_key(KEY)
    try:
        status = run.wait_for_end(KEY_END_LIMIT_S)
    except AssertionError:
        if log and wine_stop_deadlock(log, CAPTURE_NAME):
            raise WineStopDeadlock(log)
        raise
    if status != 0:
        raise AssertionError(f"the run ended with status {status}, not 0")


class Checks:
    def __init__(self, program, work):
        self.program = program
        self.work = work
        home = os.environ["HOME"]
        os.makedirs(home, exist_ok=True)
        self.display = PrivateDisplay(work)
        # The prefix is made anew for each run, in the home folder (on a tmpfs), not among the logs.
        self.wine = {
            "WINEPREFIX": os.path.join(home, "prefix"),
            "WINEARCH": "win32",
            "DISPLAY": self.display.name,
        }
        make_wine_prefix(dict(os.environ, **self.wine), os.path.join(work, "wineboot.log"))
        self.tone_path = os.path.join(work, "tone.raw")
        tone.write_tone(self.tone_path, 60)

    def folder(self, name):
        path = os.path.join(self.work, name)
        os.makedirs(path, exist_ok=True)
        return path

    def start(self, pulse, name, debug="-all"):
        environment = dict(pulse.environment, **self.wine, WINEDEBUG=debug)
        return ConsoleRun(self.program, os.path.join(pulse.directory, f"{name}-wine.log"), environment)

    def end_wine(self, pulse):
        """Wine's server keeps the sound server's connection; each check starts on a new one."""
        subprocess.run(["wineserver", "-k"], env=dict(pulse.environment, **self.wine), timeout=60)
        subprocess.run(["wineserver", "-w"], env=dict(pulse.environment, **self.wine), timeout=60)

    def feed_tone(self, pulse):
        return pulse.start(["pacat", "--device=mic_feed", "--format=s16le", f"--rate={tone.RATE}", "--channels=1",
                            self.tone_path], "feeder.log")

    def record(self, pulse, devices):
        recorders = {}
        for device in devices:
            path = os.path.join(pulse.directory, f"{device}.wav")
            recorders[path] = pulse.start(
                ["parecord", f"--device={device}", "--file-format=wav", "--format=s16le", f"--rate={tone.RATE}",
                 "--channels=2", path], f"{device}.log")
        time.sleep(RECORD_S)
        for recorder in recorders.values():
            stop_process(recorder, signal.SIGINT)
        return [tone.describe(path)[1] for path in recorders]

    @contextlib.contextmanager
    def connected_run(self, name):
        """The program on a server with both devices and a tone fed to the microphone, at its
        prompt; the key ends it, with the exact lines of a connected run."""
        pulse = PrivatePulse(self.folder(name))
        feeder = self.feed_tone(pulse)
        run = self.start(pulse, name, STOP_TRACE)
        try:
            run.wait_for_text(PROMPT)
            run.follow(SETTLE_S)
            yield pulse, run
            expect_key_ends_run(run, os.path.join(pulse.directory, f"{name}-wine.log"))
            expect_text(run, CONNECTED_RUN, key_pressed=True)
        finally:
            run.stop()
            stop_process(feeder)
            self.end_wine(pulse)
            pulse.stop()

    def passthrough(self):
        """Both devices found and joined: the exact lines, the tone at the speakers, the key."""
        with self.connected_run("passthrough") as (pulse, _):
            speakers, feed = self.record(pulse, ["speakers.monitor", "mic_feed.monitor"])
        feed_level, feed_pitch = feed[0]
        for channel, (level, pitch) in zip(("left", "right"), speakers):
            if abs(level - feed_level) > LEVEL_TOLERANCE_DB or abs(pitch - feed_pitch) > PITCH_TOLERANCE_HZ:
                raise AssertionError(f"the {channel} speaker had {level:.2f} dBFS at {pitch:.2f} Hz; the microphone "
                                     f"was fed {feed_level:.2f} dBFS at {feed_pitch:.2f} Hz")
        return (f"exact output, the tone on both speakers at {speakers[0][0]:.2f} and {speakers[1][0]:.2f} dBFS "
                f"(fed {feed_level:.2f}), {speakers[0][1]:.2f} Hz, status 0 on a key")

    def error_box(self, run, log):
        """The box's window once it is shown, its caption as the window manager sees it, and its
        text as Wine's message box trace tells it (Wine's box copies nothing to the clipboard)."""
        found = []
        x = dict(os.environ, **self.wine)

        def shown():
            done = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."], env=x,
                                  capture_output=True, text=True)
            found[:] = done.stdout.split()
            return bool(found) or run.ended()

        wait_until(shown, "the error box")
        if not found:
            raise AssertionError(f"the program ended with no error box; the console showed:\n{run.text()}")
        if len(found) != 1:
            raise AssertionError(f"{len(found)} windows were shown, not one box")
        window = found[0]
        caption = subprocess.run(["xdotool", "getwindowname", window], env=x, capture_output=True, text=True,
                                 check=True).stdout.rstrip("\n")
        texts = []

        def traced():
            with open(log, errors="replace") as messages:
                texts[:] = re.findall(r'trace:msgbox:\S+ L"(.*)"', messages.read())
            return texts

        wait_until(traced, "the box's text in Wine's trace", 20)
        return window, caption, texts

    def missing_microphone(self):
        """No capture device of that name: one error box, dismissed, and the run goes on."""
        pulse = PrivatePulse(self.folder("missing-microphone"), with_microphone=False)
        run = self.start(pulse, "missing", "-all,+msgbox")
        log = os.path.join(pulse.directory, "missing-wine.log")
        try:
            window, caption, texts = self.error_box(run, log)
            run.follow(0.5)
            expect_text(run, CAPTURE_MISSING)
            if caption != "Error!" or texts != [NOT_FOUND_TEXT]:
                raise AssertionError(f"the box had the caption {caption!r} and the texts {texts!r}")
            # No window manager runs here: the box is given the focus, and its OK button the key.
            x = dict(os.environ, **self.wine)
            subprocess.run(["xdotool", "windowfocus", "--sync", window], env=x, check=True, timeout=30)
            subprocess.run(["xdotool", "key", "Return"], env=x, check=True, timeout=30)
            run.wait_for_text(PROMPT)
            expect_key_ends_run(run)
            expect_text(run, MISSING_RUN, key_pressed=True)
        finally:
            run.stop()
            self.end_wine(pulse)
            pulse.stop()
        return f"one error box, {caption!r}: {texts[0]!r}, dismissed; the exact output to the prompt; status 0 on a key"

    def server_stopped(self):
        """The sound server goes while the sound plays: no crash, and the key still ends the run."""
        with self.connected_run("server-stopped") as (pulse, run):
            pulse.stop()
            run.follow(3)
            if run.ended():
                raise AssertionError(f"the program ended by itself with status {run.status} when the server went")
        log = os.path.join(pulse.directory, "server-stopped-wine.log")
        with open(log, errors="replace") as messages:
            if "Unhandled" in messages.read():
                raise AssertionError(f"Wine reported an unhandled exception; see {log}")
        return "the program ran on without its server, status 0 on a key"

    def stop(self):
        self.display.stop()


def run_check(check):
    """One check, run once more when Wine's own stop deadlock kept it from its end; a second
    deadlock fails it."""
    title = f"{check.__name__.replace('_', ' ')} under Wine 10"
    name = check.__doc__.split(":")[0].strip()
    for attempt in (1, 2):
        try:
            print(f"ok: {title}: {check()}", flush=True)
            return True
        except WineStopDeadlock as deadlock:
            # The next attempt starts in a clean folder; this one's logs are kept beside it.
            folder = os.path.dirname(str(deadlock))
            os.rename(folder, f"{folder}-deadlocked-{attempt}")
            print(f"{'again' if attempt == 1 else 'FAIL'}: {title}: Wine's graph deadlocked at its stop, its "
                  f"capture filter waiting for a block its paused renderer keeps (logs in "
                  f"{folder}-deadlocked-{attempt})", flush=True)
        except AssertionError as failure:
            print(f"FAIL: {title} ({name}): {failure}", flush=True)
            return False
    return False


def main():
    program, work, chosen = sys.argv[1], sys.argv[2], sys.argv[3:]
    checks = Checks(program, work)
    failed = 0
    try:
        every = (checks.passthrough, checks.missing_microphone, checks.server_stopped)
        for check in [c for c in every if not chosen or c.__name__ in chosen]:
            failed += not run_check(check)
    finally:
        checks.stop()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
