"""A private X display with its own accessibility bus, for tests that look at windows.

Everything is started by the test and stopped by its process id; nothing of the user's
session (display, session bus, Wayland) is seen by the programs under test.
"""

import ctypes
import os
import select
import shutil
import subprocess
import tempfile
import time
from dataclasses import dataclass

# Bounds a hang only; on a working machine every wait ends in well under a second.
WAIT_LIMIT_S = 30
REGISTRY_DAEMON = "/usr/libexec/at-spi2-registryd"
ERROR_TITLE = "Error!"

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>accessibility</type>
  <listen>unix:dir={directory}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def wait_until(condition, what, limit_s=WAIT_LIMIT_S):
    """Polls condition until it gives a true value, and returns that value."""
    deadline = time.monotonic() + limit_s
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"gave up waiting for {what}")
        time.sleep(0.05)


def read_line_from(fd, what):
    """Reads the first line a starting daemon writes on a pipe, such as its address."""
    data = b""
    deadline = time.monotonic() + WAIT_LIMIT_S
    while not data.endswith(b"\n"):
        remaining = deadline - time.monotonic()
        if remaining <= 0 or not select.select([fd], [], [], remaining)[0]:
            raise AssertionError(f"{what} did not start")
        chunk = os.read(fd, 256)
        if not chunk:
            raise AssertionError(f"{what} ended before it started")
        data += chunk
    return data.decode().strip()


@dataclass
class Dialog:
    """What the accessibility tree tells of one message dialog."""

    labels: list
    buttons: list
    icons: int


class PrivateDesktop:
    def __enter__(self):
        self.directory = tempfile.mkdtemp(prefix="desktop-test-")
        self._processes = []
        try:
            self.display = self._start_display()
            self.bus_address = self._start_accessibility_bus()
            self._start_registry()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        # This process reads the windows, so it lives on the same desktop. The accessibility
        # library and GDK connect once per process: one desktop per process.
        self._saved_environment = dict(os.environ)
        own = self.environment()
        os.environ.clear()
        os.environ.update(own)
        return self

    def __exit__(self, *exc):
        for process in reversed(self._processes):
            process.terminate()
            try:
                process.wait(timeout=WAIT_LIMIT_S)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        shutil.rmtree(self.directory, ignore_errors=True)
        if hasattr(self, "_saved_environment"):
            os.environ.clear()
            os.environ.update(self._saved_environment)

    def environment(self, **overrides):
        """The environment of a program shown on this desktop, and only here; an override
        of None leaves that variable out."""
        env = {name: value for name, value in os.environ.items()
               if name not in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "GTK_MODULES")}
        env.update(DISPLAY=self.display, GDK_BACKEND="x11", AT_SPI_BUS_ADDRESS=self.bus_address,
                   XDG_RUNTIME_DIR=self.directory, GSETTINGS_BACKEND="memory")
        env.update(overrides)
        return {name: value for name, value in env.items() if value is not None}

    def _log(self, name):
        return open(os.path.join(self.directory, name + ".log"), "wb")

    def _start_daemon(self, name, arguments):
        """Starts a daemon that writes one line (its address) on a pipe once it is ready."""
        read_end, write_end = os.pipe()
        with self._log(name) as log:
            self._processes.append(subprocess.Popen(
                [argument.format(fd=write_end) for argument in arguments],
                pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=log, stderr=log))
        os.close(write_end)
        try:
            return read_line_from(read_end, name)
        finally:
            os.close(read_end)

    def _start_display(self):
        number = self._start_daemon("Xvfb", ["Xvfb", "-displayfd", "{fd}", "-screen", "0", "1024x768x24",
                                             "-nolisten", "tcp", "-noreset"])
        return ":" + number

    def _start_accessibility_bus(self):
        config = os.path.join(self.directory, "accessibility-bus.conf")
        with open(config, "w") as out:
            out.write(BUS_CONFIG.format(directory=self.directory))
        return self._start_daemon("dbus-daemon", ["dbus-daemon", "--nofork", "--config-file=" + config,
                                                  "--print-address={fd}"])

    def _start_registry(self):
        with self._log("registryd") as log:
            self._processes.append(subprocess.Popen(
                [REGISTRY_DAEMON], env=self.environment(), stdin=subprocess.DEVNULL, stdout=log, stderr=log))
        wait_until(self._registry_ready, "the accessibility registry")

    def _registry_ready(self):
        from gi.repository import Gio, GLib
        flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
        bus = Gio.DBusConnection.new_for_address_sync(self.bus_address, flags, None, None)
        try:
            reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "NameHasOwner", GLib.Variant("(s)", ("org.a11y.atspi.Registry",)),
                                  GLib.VariantType("(b)"), Gio.DBusCallFlags.NONE, -1, None)
            return reply.unpack()[0]
        finally:
            bus.close_sync(None)

    # The windows, through the X server.

    def error_windows(self):
        """Ids of the mapped windows titled exactly "Error!"."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{ERROR_TITLE}$"],
                               capture_output=True, text=True)
        return [int(line) for line in found.stdout.split()]

    def window_title(self, window):
        return subprocess.run(["xdotool", "getwindowname", str(window)], capture_output=True, text=True,
                              check=True).stdout.rstrip("\n")

    def press_key(self, window, key):
        subprocess.run(["xdotool", "windowfocus", "--sync", str(window), "key", "--clearmodifiers", key],
                       check=True, timeout=WAIT_LIMIT_S)

    def close_window(self, window):
        """Asks the window to close, as a window manager's close button does."""
        XClientMessage.send_delete_window(self.display, window)

    def save_screenshot(self, window, path):
        import gi
        gi.require_version("Gdk", "3.0")
        from gi.repository import Gdk
        shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(window)], capture_output=True,
                               text=True, check=True).stdout
        geometry = dict(line.split("=", 1) for line in shell.split())
        root = Gdk.get_default_root_window()

        def drawn_picture():
            picture = Gdk.pixbuf_get_from_window(root, int(geometry["X"]), int(geometry["Y"]),
                                                 int(geometry["WIDTH"]), int(geometry["HEIGHT"]))
            pixels = picture.get_pixels()
            return picture if pixels.count(pixels[:1]) != len(pixels) else None

        wait_until(drawn_picture, "the window to be drawn").savev(path, "png", [], [])

    # The dialogs, through the accessibility tree.

    def dialogs_of(self, pid):
        """The message dialogs on screen of the process pid."""
        import pyatspi
        desktop = pyatspi.Registry.getDesktop(0)
        desktop.clear_cache()
        return [describe_dialog(window) for application in desktop
                if application is not None and application.get_process_id() == pid
                for window in application
                if window is not None and window.getRole() == pyatspi.ROLE_ALERT and showing(window)]

    def click_ok(self, pid):
        import pyatspi
        for application in pyatspi.Registry.getDesktop(0):
            if application is not None and application.get_process_id() == pid:
                button = pyatspi.findDescendant(application, lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON
                                                and a.name == "OK" and showing(a))
                button.queryAction().doAction(0)
                return
        raise AssertionError("no OK button to click")


def showing(accessible):
    import pyatspi
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


def describe_dialog(window):
    import pyatspi

    def shown(role):
        return pyatspi.findAllDescendants(window, lambda a: a.getRole() == role and showing(a))

    return Dialog(labels=[label.queryText().getText(0, -1) for label in shown(pyatspi.ROLE_LABEL)],
                  buttons=[button.name for button in shown(pyatspi.ROLE_PUSH_BUTTON)],
                  icons=len(shown(pyatspi.ROLE_ICON)))


class XClientMessage(ctypes.Structure):
    """Xlib's XClientMessageEvent, padded to the size of an XEvent."""

    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("padding", ctypes.c_long * 12)]

    CLIENT_MESSAGE = 33
    NO_EVENT_MASK = 0

    @classmethod
    def send_delete_window(cls, display_name, window):
        xlib = ctypes.CDLL("libX11.so.6")
        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        xlib.XInternAtom.restype = ctypes.c_ulong
        xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                    ctypes.POINTER(cls)]
        xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        display = xlib.XOpenDisplay(display_name.encode())
        if not display:
            raise AssertionError(f"cannot open {display_name}")
        try:
            message = cls(type=cls.CLIENT_MESSAGE, send_event=1, display=display, window=window,
                          message_type=xlib.XInternAtom(display, b"WM_PROTOCOLS", 0), format=32)
            message.data[0] = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
            if not xlib.XSendEvent(display, window, 0, cls.NO_EVENT_MASK, ctypes.byref(message)):
                raise AssertionError("the close request was not sent")
        finally:
            xlib.XCloseDisplay(display)
