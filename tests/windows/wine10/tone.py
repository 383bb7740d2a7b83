"""A test tone, and its level and pitch read back from a recording of each channel."""

import math
import struct
import wave

RATE = 44100
FREQUENCY_HZ = 1000.0
AMPLITUDE = 0.5  # -9.03 dBFS RMS


def tone_samples(seconds, frequency_hz=FREQUENCY_HZ, amplitude=AMPLITUDE):
    return [int(round(amplitude * 32767 * math.sin(2 * math.pi * frequency_hz * n / RATE)))
            for n in range(int(seconds * RATE))]


def write_tone(path, seconds):
    """Raw signed 16-bit little-endian mono frames, as pacat plays them."""
    samples = tone_samples(seconds)
    with open(path, "wb") as out:
        out.write(struct.pack(f"<{len(samples)}h", *samples))


def read_channels(path):
    with wave.open(path, "rb") as recording:
        channels = recording.getnchannels()
        rate = recording.getframerate()
        if recording.getsampwidth() != 2:
            raise AssertionError(f"{path}: {8 * recording.getsampwidth()}-bit samples, not 16")
        data = recording.readframes(recording.getnframes())
    samples = struct.unpack(f"<{len(data) // 2}h", data)
    return rate, [samples[c::channels] for c in range(channels)]


def level_dbfs(samples):
    """RMS level against full scale; -inf for silence."""
    mean_square = sum(s * s for s in samples) / max(1, len(samples))
    return 10 * math.log10(mean_square / 32768**2) if mean_square else float("-inf")


def pitch_hz(samples, rate):
    """From the first to the last rising zero crossing, each placed between its two samples."""
    crossings = []
    for n in range(1, len(samples)):
        a, b = samples[n - 1], samples[n]
        if a < 0 <= b:
            crossings.append(n - 1 + (-a) / (b - a))
    if len(crossings) < 3:
        return 0.0
    return (len(crossings) - 1) * rate / (crossings[-1] - crossings[0])


def median(values):
    ordered = sorted(values)
    middle = len(ordered) // 2
    return ordered[middle] if len(ordered) % 2 else (ordered[middle - 1] + ordered[middle]) / 2


def windowed(samples, rate, window_s=0.1):
    """(level dBFS, pitch Hz), each the median over windows of the given length: what a tone
    is heard at, which a splice in one window does not move (breaks are the benchmarks')."""
    size = int(window_s * rate)
    windows = [samples[start:start + size] for start in range(0, len(samples) - size + 1, size)]
    if not windows:
        return float("-inf"), 0.0
    return median(level_dbfs(w) for w in windows), median(pitch_hz(w, rate) for w in windows)


def describe(path):
    """(rate, [(level dBFS, pitch Hz) for each channel])."""
    rate, channels = read_channels(path)
    return rate, [windowed(c, rate) for c in channels]
