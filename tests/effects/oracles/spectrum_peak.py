#!/usr/bin/python3
"""Prints the frequency of the largest bin of numpy's FFT over a stretch of a float WAV's first
channel (Hann window), and the bin width.

    spectrum_peak.py IN.wav FIRST_SAMPLE COUNT
"""
import sys

import numpy as np
from scipy.io import wavfile

rate, data = wavfile.read(sys.argv[1])
x = (data[:, 0] if data.ndim > 1 else data).astype(np.float64)
first, count = int(sys.argv[2]), int(sys.argv[3])
stretch = x[first:first + count] * np.hanning(count)
spectrum = np.abs(np.fft.rfft(stretch))
peak = int(np.argmax(spectrum))
print("%.6f %.6f" % (peak * rate / count, rate / count))
