#!/usr/bin/python3
"""The static gain of a threshold/ratio/soft-knee curve, written in decibels with numpy, apart
from the engine's log-domain form. Prints one gain in dB per input level.

    dynamics_gain_computer.py MODE THRESHOLD RATIO KNEE LIMIT LEVEL...

MODE is "compressor" or "expander"; THRESHOLD, KNEE and the LEVELs in dB; LIMIT 0 or 1 (an
infinite ratio). The knee is the usual quadratic of full width 2 x KNEE centred on the threshold.
"""
import sys

import numpy as np

mode, threshold, ratio, knee, limit = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), sys.argv[5] == "1"
levels = np.array([float(v) for v in sys.argv[6:]], dtype=np.float64)
slope = -1.0 if limit else -(1.0 - 1.0 / ratio)

if mode == "compressor":
    gain = np.where(levels >= threshold + knee, slope * (levels - threshold), 0.0)
    if knee > 0:
        inside = (levels >= threshold - knee) & (levels < threshold + knee)
        gain = np.where(inside, slope * (levels - threshold + knee) ** 2 / (4 * knee), gain)
else:
    gain = np.where(levels < threshold - knee, -slope * (levels - threshold), 0.0)
    if knee > 0:
        inside = (levels >= threshold - knee) & (levels < threshold + knee)
        gain = np.where(inside, slope * (levels - threshold - knee) ** 2 / (4 * knee), gain)

for g in gain:
    print("%.9f" % g)
