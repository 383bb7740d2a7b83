"""What the Windows program runs on here: a private PulseAudio with stand-in devices, a
private X display, and a Wine prefix of its own. Each is started by the checks and stopped
by its process id."""

import os
import signal
import subprocess
import time

WAIT_LIMIT_S = 60

# The microphone is fed from a null sink; the speakers are a null sink. The server's
# descriptions are what Wine names its DirectShow devices by, cut to 31 characters. The
# speakers are the default sink: Wine's renderer of the waveOut category, which is the first
# one that carries the speakers' name, plays to the default output device whatever its name.
SPEAKERS = ('load-module module-null-sink sink_name=speakers rate=44100 '
            'sink_properties=device.description="Speakers/HP\\ (IDT\\ High\\ Definition\\ Audio\\ CODEC)"')
FEED = 'load-module module-null-sink sink_name=mic_feed rate=44100 sink_properties=device.description="mic_feed"'
MICROPHONE = ('load-module module-remap-source source_name=front_mic master=mic_feed.monitor '
              'source_properties=device.description="Front\\ Mic\\ (IDT\\ High\\ Definition\\ Audio\\ CODEC)"')


def wait_until(condition, what, limit_s=WAIT_LIMIT_S):
    deadline = time.monotonic() + limit_s
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"gave up waiting for {what}")
        time.sleep(0.1)


def stop_process(process, signal_number=signal.SIGTERM):
    if process.poll() is None:
        process.send_signal(signal_number)
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class PrivatePulse:
    def __init__(self, directory, with_microphone=True):
        self.directory = directory
        runtime = os.path.join(directory, "pulse")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        self.environment = dict(os.environ, PULSE_RUNTIME_PATH=runtime, PULSE_SERVER=f"unix:{runtime}/native")
        lines = ["load-module module-native-protocol-unix auth-anonymous=1", SPEAKERS, FEED]
        if with_microphone:
            lines.append(MICROPHONE)
        lines.append("set-default-sink speakers")
        config = os.path.join(directory, "daemon.pa")
        with open(config, "w") as out:
            out.write("\n".join(lines) + "\n")
        self.log = os.path.join(directory, "pulse.log")
        self.process = subprocess.Popen(
            ["pulseaudio", "-n", "-F", config, "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             f"--log-target=file:{self.log}"], env=self.environment, stdin=subprocess.DEVNULL)
        wait_until(lambda: self.pactl("info") is not None or self.process.poll() is not None, "PulseAudio")
        if self.process.poll() is not None:
            raise AssertionError(f"PulseAudio did not start: {open(self.log).read()}")

    def pactl(self, *arguments):
        done = subprocess.run(["pactl", *arguments], env=self.environment, capture_output=True, text=True)
        return done.stdout if done.returncode == 0 else None

    def start(self, command, log_name):
        log = open(os.path.join(self.directory, log_name), "w")
        return subprocess.Popen(command, env=self.environment, stdin=subprocess.DEVNULL, stdout=log, stderr=log)

    def stop(self):
        stop_process(self.process)


class PrivateDisplay:
    def __init__(self, directory):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-screen", "0", "1024x768x24"],
            pass_fds=[write_end], stdin=subprocess.DEVNULL,
            stdout=open(os.path.join(directory, "xvfb.log"), "w"), stderr=subprocess.STDOUT)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            raise AssertionError("Xvfb did not start")
        self.name = f":{number}"

    def stop(self):
        stop_process(self.process)


def make_wine_prefix(environment, log_path):
    """A new 32-bit prefix; no Mono or Gecko, which nothing here needs and nothing can fetch."""
    with open(log_path, "w") as log:
        boot_environment = dict(environment, WINEDLLOVERRIDES="mscoree,mshtml=")
        subprocess.run(["wineboot", "--init"], env=boot_environment, stdout=log, stderr=log, check=True, timeout=300)
        subprocess.run(["wineserver", "-w"], env=environment, stdout=log, stderr=log, check=True, timeout=120)
