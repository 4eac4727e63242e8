#!/usr/bin/python3
"""numpy's magnitudes of a real frame's spectrum: bins 0 to N/2 - 1, one a line.

    rfft_magnitudes.py FRAME.f32     (little-endian 32-bit floats)
"""
import sys

import numpy as np

frame = np.fromfile(sys.argv[1], dtype="<f4").astype(np.float64)
for v in np.abs(np.fft.rfft(frame))[: len(frame) // 2]:
    print("%.12g" % v)
