"""The tone's instrument on known signals a little off what it expects: a pitch a few
hundredths of a hertz off, a level half a decibel down, and a splice in the middle."""

import math
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import tone  # noqa: E402


class ToneReadingTest(unittest.TestCase):
    def test_a_tone_slightly_off_reads_as_it_is(self):
        for frequency, amplitude in ((1000.0, 0.5), (1000.05, 0.5), (999.97, 0.5 * 10 ** (-0.5 / 20))):
            with self.subTest(frequency=frequency, amplitude=amplitude):
                level, pitch = tone.windowed(tone.tone_samples(2, frequency, amplitude), tone.RATE)
                self.assertAlmostEqual(pitch, frequency, delta=0.005)
                self.assertAlmostEqual(level, 20 * math.log10(amplitude * 32767 / 32768 / math.sqrt(2)), delta=0.01)

    def test_one_splice_moves_neither_figure(self):
        samples = tone.tone_samples(2)
        spliced = samples[:44100] + samples[44100 + 123:]
        level, pitch = tone.windowed(spliced, tone.RATE)
        self.assertAlmostEqual(pitch, tone.FREQUENCY_HZ, delta=0.005)
        self.assertAlmostEqual(level, -9.03, delta=0.01)

    def test_silence_has_no_level_or_pitch(self):
        level, pitch = tone.windowed([0] * 44100, tone.RATE)
        self.assertEqual(level, float("-inf"))
        self.assertEqual(pitch, 0.0)


if __name__ == "__main__":
    unittest.main()
