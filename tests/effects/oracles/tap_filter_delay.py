#!/usr/bin/python3
"""What one delay tap with its filters on should give: the first channel of a float WAV delayed
by a fractional number of samples (linear between the two neighbours), then scipy's lfilter with
the cookbook low-pass and high-pass biquads (computed here from their formulas), written as a
mono float WAV.

    tap_filter_delay.py IN.wav OUT.wav DELAY_SAMPLES RATE HIGH_CUT LOW_CUT Q
"""
import math
import sys

import numpy as np
from scipy import signal
from scipy.io import wavfile


def cookbook(kind, rate, frequency, q):
    w = 2.0 * math.pi * frequency / rate
    alpha = math.sin(w) / (2.0 * q)
    cw = math.cos(w)
    if kind == "low":
        b = [(1 - cw) / 2, 1 - cw, (1 - cw) / 2]
    else:
        b = [(1 + cw) / 2, -(1 + cw), (1 + cw) / 2]
    a = [1 + alpha, -2 * cw, 1 - alpha]
    return np.array(b) / a[0], np.array(a) / a[0]


rate, data = wavfile.read(sys.argv[1])
x = (data[:, 0] if data.ndim > 1 else data).astype(np.float64)
position = float(sys.argv[3])
fs, high_cut, low_cut, q = (float(v) for v in sys.argv[4:8])
whole = int(math.floor(position))
frac = position - whole
delayed = np.zeros_like(x)
delayed[whole:] += (1.0 - frac) * x[: len(x) - whole]
delayed[whole + 1:] += frac * x[: len(x) - whole - 1]
b, a = cookbook("low", fs, high_cut, q)
y = signal.lfilter(b, a, delayed)
b, a = cookbook("high", fs, low_cut, q)
y = signal.lfilter(b, a, y)
wavfile.write(sys.argv[2], rate, y.astype(np.float32))
