#!/usr/bin/python3
"""A filter's response measured from noise: the power ratio of numpy rfft magnitudes of the
output to those of the input, in 1/12-octave bins from 30 Hz to 18 kHz, one "centre dB" a line.

    band_levels.py ratio IN.wav OUT.wav CHANNEL       (OUT's channel against IN's first)
    band_levels.py butter IN.wav ORDER LOW HIGH       (scipy's Butterworth band-pass, run by
                                                       sosfilt over IN's first channel)
"""
import sys

import numpy as np
from scipy import signal
from scipy.io import wavfile


def channel(data, c):
    return (data[:, c] if data.ndim > 1 else data).astype(np.float64)


def levels(x, y, rate):
    fx, fy = np.abs(np.fft.rfft(x)) ** 2, np.abs(np.fft.rfft(y)) ** 2
    freqs = np.fft.rfftfreq(len(x), 1.0 / rate)
    k = 0
    while True:
        lo, hi = 30.0 * 2 ** (k / 12.0), 30.0 * 2 ** ((k + 1) / 12.0)
        if hi > 18000.0:
            break
        sel = (freqs >= lo) & (freqs < hi)
        ratio = fy[sel].sum() / max(fx[sel].sum(), 1e-300)
        print("%.6f %.6f" % (np.sqrt(lo * hi), 10.0 * np.log10(max(ratio, 1e-30))))
        k += 1


mode = sys.argv[1]
rate, data = wavfile.read(sys.argv[2])
x = channel(data, 0)
if mode == "ratio":
    _, out = wavfile.read(sys.argv[3])
    levels(x, channel(out, int(sys.argv[4])), rate)
else:
    sos = signal.butter(int(sys.argv[3]), [float(sys.argv[4]), float(sys.argv[5])], "bandpass", fs=rate, output="sos")
    levels(x, signal.sosfilt(sos, x), rate)
