#!/usr/bin/python3
"""Magnitudes of scipy's Butterworth designs, in dB, one line per frequency.

    butterworth_response.py lowpass|highpass ORDER RATE CUTOFF FREQ...
    butterworth_response.py bandpass ORDER RATE LOW HIGH FREQ...
"""
import sys

import numpy as np
from scipy import signal

shape, order, rate = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
if shape == "bandpass":
    edges, rest = [float(sys.argv[4]), float(sys.argv[5])], sys.argv[6:]
else:
    edges, rest = float(sys.argv[4]), sys.argv[5:]

sos = signal.butter(order, edges, btype=shape, fs=rate, output="sos")
freqs = np.array([float(f) for f in rest])
_, h = signal.sosfreqz(sos, worN=freqs, fs=rate)
for f, v in zip(freqs, np.abs(h)):
    print("%.9g %.12g" % (f, 20.0 * np.log10(max(v, 1e-300))))
