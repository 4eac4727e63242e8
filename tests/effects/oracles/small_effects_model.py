#!/usr/bin/python3
"""Independent models of the Crusher and the Flanger, judged against what the suite rendered.

    small_effects_model.py crusher IN OUT DRIVE_GAIN RESOLUTION DOWNSAMPLE CLIP_GAIN MODE
        The hold that averages each stretch, the 2^(r-1) grid (halves away from zero) and the
        clipper's loops (clip, fold, wrap), in single precision as the suite computes.
    small_effects_model.py flanger RATE IN OUT SECONDS GAIN_DB FEEDBACK MIX
        The comb at a fixed delay: scipy's lfilter with b and a from k = floor(D), f = D - k,
        D = (RATE - 1) * SECONDS, the gain into the line and the feedback.
IN and OUT are float32 stereo, interleaved. Prints the largest difference.
"""
import math
import sys

import numpy as np
from scipy import signal

f32 = np.float32


def crusher(args):
    x = np.fromfile(args[0], dtype=np.float32).reshape(-1, 2)
    out = np.fromfile(args[1], dtype=np.float32).reshape(-1, 2)
    drive, res, down, c, mode = f32(args[2]), float(args[3]), float(args[4]), f32(args[5]), int(round(float(args[6])))
    levels = f32(2.0 ** (int(round(res - 1)) % 32))
    hold_length = max(1, int(round(down)))
    expected = np.zeros_like(x)
    counter = 0
    sums = [f32(0), f32(0)]
    held = [f32(0), f32(0)]

    def nearest(v):
        return f32(math.floor(abs(v) + 0.5) * (1 if v >= 0 else -1))

    def clipper(v):
        if mode == 0:
            return min(max(v, -c), c)
        if mode == 1:
            while v > c:
                v = f32(f32(2) * c - v)
                if v < 0:
                    v = -v
            while v < -c:
                v = f32(f32(-2) * c - v)
                if v > 0:
                    v = -v
            return v
        while v > c:
            v = f32(v - c)
        while v < -c:
            v = f32(v + c)
        return v

    for i in range(len(x)):
        for ch in range(2):
            sums[ch] = f32(sums[ch] + f32(x[i, ch] * drive))
        if counter == 0:
            counter = hold_length
            for ch in range(2):
                held[ch] = f32(sums[ch] / f32(counter))
                sums[ch] = f32(0)
        for ch in range(2):
            expected[i, ch] = clipper(f32(nearest(f32(levels * held[ch])) / levels))
        counter -= 1

    print("%.9g" % np.max(np.abs(expected.astype(np.float64) - out)))


def flanger(args):
    rate = float(args[0])
    x = np.fromfile(args[1], dtype=np.float32).astype(np.float64).reshape(-1, 2)
    out = np.fromfile(args[2], dtype=np.float32).astype(np.float64).reshape(-1, 2)
    seconds, gain_db, fb, mix = float(args[3]), float(args[4]), float(args[5]), float(args[6])
    d = max((np.float32(rate) - np.float32(1.0)) * seconds, 1.0)
    k = int(math.floor(d))
    f = d - k
    g = 10.0 ** (gain_db / 20.0)
    b = np.zeros(k + 2)
    a = np.zeros(k + 2)
    b[k], b[k + 1] = g * (1 - f), g * f
    a[0], a[k], a[k + 1] = 1.0, -fb * (1 - f), -fb * f
    worst = 0.0
    for ch in range(2):
        expected = (1 - mix) * x[:, ch] + mix * signal.lfilter(b, a, x[:, ch])
        worst = max(worst, np.max(np.abs(expected - out[:, ch])))
    print("%.9g" % worst)


{"crusher": crusher, "flanger": flanger}[sys.argv[1]](sys.argv[2:])
