#!/usr/bin/python3
"""Independent models of the suite's delays, judged against what the suite rendered.

    delay_model.py echoes RATE IN OUT tL tR fbL xfbL fbR xfbR panL panR lowcut highcut dry wet [tape]
        The echo train of two lines read at D = (rate - 1) * t samples (each pass split (1 - f, f)
        over the two samples round D), fed back and across (tape: each line only from the other's
        output, fbL the feedback), panned, through scipy's order-2 Butterworth low-pass at highcut
        then high-pass at lowcut, mixed with dry. IN and OUT are float32 stereo, interleaved.
        Prints the largest difference.
    delay_model.py swing RATE OUT FREQ SKIP
        The delay swing (ms, half of peak to peak) of a sine of FREQ in the left channel of OUT,
        from its instantaneous phase (scipy's hilbert), SKIP seconds left out at both ends.
    delay_model.py noisegain RATE lowcut highcut
        The standard deviation white noise keeps through the two cuts (sqrt of the impulse
        response's energy).
"""
import sys

import numpy as np
from scipy import signal


def cuts(x, rate, lowcut, highcut):
    lp = signal.butter(2, highcut, btype="lowpass", fs=rate, output="sos")
    hp = signal.butter(2, lowcut, btype="highpass", fs=rate, output="sos")
    return signal.sosfilt(hp, signal.sosfilt(lp, x))


def tap(t, rate):
    d = max((np.float32(rate) - np.float32(1.0)) * float(np.float32(t)), 1.0)
    k = int(np.floor(d))
    return k, d - k


def echoes(args):
    rate = float(args[0])
    x = np.fromfile(args[1], dtype=np.float32).astype(np.float64).reshape(-1, 2)
    out = np.fromfile(args[2], dtype=np.float32).astype(np.float64).reshape(-1, 2)
    tl, tr, fbl, xfbl, fbr, xfbr, panl, panr, lowcut, highcut, dry, wet = [float(a) for a in args[3:15]]
    tape = len(args) > 15 and args[15] == "tape"
    n = len(x)
    (kl, fl), (kr, fr) = tap(tl, rate), tap(tr, rate)
    vl, vr = np.zeros(n), np.zeros(n)
    yl, yr = np.zeros(n), np.zeros(n)

    def read(v, i, k, f):
        a = v[i - k] if i - k >= 0 else 0.0
        b = v[i - k - 1] if i - k - 1 >= 0 else 0.0
        return (1.0 - f) * a + f * b

    for i in range(n):
        yl[i] = read(vl, i, kl, fl)
        yr[i] = read(vr, i, kr, fr)
        if tape:
            vl[i] = x[i, 0] + fbl * yr[i]
            vr[i] = x[i, 1] + fbl * yl[i]
        else:
            vl[i] = x[i, 0] + fbl * yl[i] + xfbl * yr[i]
            vr[i] = x[i, 1] + fbr * yr[i] + xfbr * yl[i]

    if tape:
        left, right = yl, yr
    else:
        left = (yr if panr < 0 else (1 - panr) * yr) + (yl if panl < 0 else (1 - panl) * yl)
        right = ((1 + panr) * yr if panr < 0 else yr) + ((1 + panl) * yl if panl < 0 else yl)

    expected = np.stack([cuts(left, rate, lowcut, highcut) * wet + x[:, 0] * dry,
                         cuts(right, rate, lowcut, highcut) * wet + x[:, 1] * dry], axis=1)
    print("%.9g" % np.max(np.abs(expected - out)))


def swing(args):
    rate, path, freq, skip = float(args[0]), args[1], float(args[2]), float(args[3])
    y = np.fromfile(path, dtype=np.float32).astype(np.float64).reshape(-1, 2)[:, 0]
    phase = np.unwrap(np.angle(signal.hilbert(y)))
    t = np.arange(len(y)) / rate
    delay = t - phase / (2 * np.pi * freq)
    s = int(skip * rate)
    delay = delay[s:len(delay) - s]
    print("%.9g" % ((delay.max() - delay.min()) / 2 * 1000.0))


def noisegain(args):
    rate, lowcut, highcut = float(args[0]), float(args[1]), float(args[2])
    impulse = np.zeros(int(rate * 4))
    impulse[0] = 1.0
    print("%.9g" % np.sqrt(np.sum(cuts(impulse, rate, lowcut, highcut) ** 2)))


{"echoes": echoes, "swing": swing, "noisegain": noisegain}[sys.argv[1]](sys.argv[2:])
