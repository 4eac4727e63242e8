#!/usr/bin/python3
"""Prints the lowest frequency at which OUT's spectrum has fallen DROP dB below IN's (numpy's
rfft of both first channels, the power ratio smoothed over 1/12 octave).

    corner_frequency.py IN.wav OUT.wav DROP
"""
import sys

import numpy as np
from scipy.io import wavfile

rate, a = wavfile.read(sys.argv[1])
_, b = wavfile.read(sys.argv[2])
a = (a[:, 0] if a.ndim > 1 else a).astype(np.float64)
b = (b[:, 0] if b.ndim > 1 else b).astype(np.float64)
drop = float(sys.argv[3])
spectrum_in = np.abs(np.fft.rfft(a)) ** 2
spectrum_out = np.abs(np.fft.rfft(b)) ** 2
frequencies = np.fft.rfftfreq(len(a), 1.0 / rate)
cumulative_in = np.concatenate(([0.0], np.cumsum(spectrum_in)))
cumulative_out = np.concatenate(([0.0], np.cumsum(spectrum_out)))
low = np.searchsorted(frequencies, frequencies * 2 ** (-1 / 24))
high = np.searchsorted(frequencies, frequencies * 2 ** (1 / 24), side="right")
with np.errstate(divide="ignore", invalid="ignore"):
    ratio = 10 * np.log10((cumulative_out[high] - cumulative_out[low]) / (cumulative_in[high] - cumulative_in[low]))
below = np.nonzero(ratio[1:] <= -drop)[0]
print("%.3f" % frequencies[below[0] + 1] if len(below) else "none")
