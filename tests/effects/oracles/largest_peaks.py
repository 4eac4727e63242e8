#!/usr/bin/python3
"""Prints the COUNT highest peaks of |x| in a float WAV's channel, found by scipy's find_peaks
with peaks at least DISTANCE samples apart, one "index height" line each, in time order.

    largest_peaks.py IN.wav CHANNEL COUNT DISTANCE
"""
import sys

import numpy as np
from scipy import signal
from scipy.io import wavfile

rate, data = wavfile.read(sys.argv[1])
channel, count, distance = (int(v) for v in sys.argv[2:5])
x = np.abs((data[:, channel] if data.ndim > 1 else data).astype(np.float64))
peaks, properties = signal.find_peaks(x, height=0.0, distance=distance)
largest = sorted(peaks[np.argsort(properties["peak_heights"])[::-1][:count]])
for p in largest:
    print("%d %.9g" % (p, x[p]))
