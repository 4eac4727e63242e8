#!/usr/bin/python3
"""The polar method on the toolkit's 48-bit generator, ported on its own, beside a file of values.

    gaussian_noise.py SEED FILE COMPARE
FILE holds float32 values the suite drew from a generator of that seed. Prints the largest
difference of the first COMPARE values from this port's, then numpy's mean and standard
deviation of the whole file.
"""
import math
import sys

import numpy as np

seed, path, compare = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
values = np.fromfile(path, dtype=np.float32)

state = seed & 0xFFFFFFFFFFFF


def next_u32():
    global state
    state = (state * 0x5DEECE66D + 11) & 0xFFFFFFFFFFFF
    return (state >> 16) & 0xFFFFFFFF


expected = []
while len(expected) < compare:
    u = 2.0 * (next_u32() / 4294967296.0) - 1.0
    v = 2.0 * (next_u32() / 4294967296.0) - 1.0
    s = u * u + v * v
    if s >= 1.0 or s == 0.0:
        continue
    k = math.sqrt(-2.0 * math.log(s) / s)
    expected += [k * u, k * v]

expected = np.array(expected[:compare], dtype=np.float32)
print("%.9g %.9g %.9g" % (np.max(np.abs(values[:compare] - expected)), np.mean(values), np.std(values)))
