#!/usr/bin/python3
"""Filters a float WAV's first channel through one biquad with scipy's lfilter in single
precision and writes the result as a mono float WAV.

    biquad_lfilter.py IN.wav OUT.wav B0 B1 B2 A1 A2
"""
import sys

import numpy as np
from scipy import signal
from scipy.io import wavfile

rate, data = wavfile.read(sys.argv[1])
x = (data[:, 0] if data.ndim > 1 else data).astype(np.float32)
b = np.array([float(v) for v in sys.argv[3:6]], dtype=np.float32)
a = np.array([1.0] + [float(v) for v in sys.argv[6:8]], dtype=np.float32)
wavfile.write(sys.argv[2], rate, signal.lfilter(b, a, x).astype(np.float32))
