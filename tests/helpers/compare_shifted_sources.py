#!/usr/bin/python3
"""Compares a mix (a render, or a capture of playback) with its clips' sources, each shifted to
the sample nearest the clip's start, for the exact-playback tests.

Every clip is "source.wav,start,length,offset" in seconds as typed (read as exact decimals, so
this reader's rounding owes nothing to the engine's floating point), optionally with
",loopStart,loopLength" (a looped clip: its offset counts from the loop start, and its source
frames go round the loop). A clip covers the
mix samples from the one nearest its start to the one before the one nearest its end, and the
source frame under its first sample is the one nearest its offset. Everything else is silence.

--origin t: the time of the mix's first sample (a render's range start).
--period start,length: the mix is a capture of a loop played round and round, from an unknown
  moment: the loop's first sample is found in it, and every pass of every clip that the capture
  holds whole is checked.
--shift i: moves clip i one sample later in the expectation (the control case, which must fail).
--cycle n: the server's period in frames. On a loaded machine the server may skip a cycle of
  the engine (its sound then comes a cycle later) or of the capturing client: each pass of a clip
  is judged where it fits best among placements a whole number of cycles (up to 16) either way of
  the first clip's, which a sample early or late never fits; and a server cycle in which the
  capture holds only silence where the clip sounds (the server dropped a late engine's cycle) is
  counted as dropped rather than judged, which a clip's edge a sample off never is.
--gaps file: "<first frame> <count>" lines of the capture's stretches that the capturing client
  missed (kept as silence, so that the capture stays on the server's time line): no clip start is
  looked for in them, and a pass of a clip that meets one (or the cycle on either side of it) is
  not judged ("skip <clip> <pass>").

Prints "clip <index> <pass> <peak error in dBFS> <dropped cycles>" for each clip (from the sample before its first
to the one after its last, so that a clip starting or ending a sample off shows), and
"lag <sample>" with --period. Prints "*** ERROR: " and exits 1 when a file cannot be read.
"""
import argparse
import math
import struct
import sys
from decimal import Decimal, ROUND_FLOOR


def fail(message):
    print("*** ERROR: " + message, flush=True)
    sys.exit(1)


def read_wav(path):
    """The channels of a PCM WAV (16, 24 or 32 bit) as lists of floats, and its rate."""
    try:
        data = open(path, "rb").read()
    except OSError as e:
        fail(str(e))
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        fail(path + " is not a WAV file")
    pos, channels, bits, rate, raw = 12, 0, 0, 0, None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            channels, rate = struct.unpack("<HI", body[2:8])
            bits = struct.unpack("<H", body[14:16])[0]
        elif tag == b"data":
            raw = body
        pos += 8 + size + (size & 1)
    if raw is None or channels == 0 or bits not in (16, 24, 32):
        fail(path + " has no PCM data this reader knows")
    width = bits // 8
    scale = float(1 << (bits - 1))
    values = [int.from_bytes(raw[i:i + width], "little", signed=True) / scale
              for i in range(0, len(raw) - width + 1, width)]
    return [values[c::channels] for c in range(channels)], rate


def nearest(seconds, rate):
    """The sample nearest to a time: a half rounds up."""
    return int((seconds * rate + Decimal("0.5")).to_integral_value(rounding=ROUND_FLOOR))


class Clip:
    def __init__(self, text, rate):
        fields = text.split(",")
        self.source, _ = read_wav(fields[0])
        start, length, offset = (Decimal(f) for f in fields[1:4])
        self.first = nearest(start, rate)
        self.end = nearest(start + length, rate)
        self.offset = nearest(offset, rate)
        self.loop = None
        if len(fields) >= 6:
            # A looped clip's offset counts from its loop start.
            loop_start = nearest(Decimal(fields[4]), rate)
            self.loop = (loop_start, nearest(Decimal(fields[4]) + Decimal(fields[5]), rate) - loop_start)
            self.offset = nearest(Decimal(fields[4]) + offset, rate)

    def frame(self, channel, j):
        """The source frame under the clip's sample j (0 at its first), 0 past the source's end."""
        f = self.offset + j
        if self.loop is not None and self.loop[1] > 0:
            f = self.loop[0] + (f - self.loop[0]) % self.loop[1]
        src = self.source[min(channel, len(self.source) - 1)]
        return src[f] if 0 <= f < len(src) else 0.0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mix", required=True)
    parser.add_argument("--clip", action="append", default=[])
    parser.add_argument("--origin", default="0")
    parser.add_argument("--period")
    parser.add_argument("--shift", type=int, default=-1)
    parser.add_argument("--gaps")
    parser.add_argument("--cycle", type=int, default=0)
    args = parser.parse_args()

    gaps = []
    if args.gaps:
        try:
            with open(args.gaps) as g:
                gaps = [tuple(int(f) for f in line.split()) for line in g if line.strip()]
        except (OSError, ValueError) as e:
            fail("cannot read the gaps file: " + str(e))

    # The cycle on either side of a missed one may hold a neighbour's sound: it is left out too.
    margin = max(args.cycle, 0)

    def meets_gap(lo, hi):
        return any(first - margin < hi and first + count + margin > lo for first, count in gaps)

    mix, rate = read_wav(args.mix)
    clips = [Clip(c, rate) for c in args.clip]
    if args.shift >= 0:
        clips[args.shift].first += 1
        clips[args.shift].end += 1

    # Clip positions in the mix's own samples (or in the loop's, with a period).
    origin = nearest(Decimal(args.origin), rate)
    period = None
    if args.period:
        loop_start, loop_length = (Decimal(f) for f in args.period.split(","))
        origin = nearest(loop_start, rate)
        period = nearest(loop_start + loop_length, rate) - origin

    def expected(channel, i):
        """The expectation at sample i of the mix's timeline (loop-relative with a period)."""
        if period is not None:
            i %= period
        total = 0.0
        for c in clips:
            if c.first - origin <= i < c.end - origin:
                total += c.frame(channel, i - (c.first - origin))
        return total

    length = min(len(ch) for ch in mix)
    lag = 0
    if period is not None:
        # The capture starts somewhere in a pass, maybe inside a clip: the first sound after a
        # stretch of silence is a clip's first sample, or one of the few after it (a sample may
        # be near 0).
        quiet, onset = 0, None
        for i in range(length):
            if meets_gap(i, i + 1):
                quiet = 0
            elif abs(mix[0][i]) <= 1.0e-7:
                quiet += 1
            elif quiet >= 32:
                onset = i
                break
            else:
                quiet = 0
        if onset is None:
            fail("the capture holds no clip's start")
        best = None
        for c in clips:
            for d in range(8):
                candidate = onset - d - (c.first - origin)
                error = max(abs(mix[0][k] - expected(0, k - candidate))
                            for k in range(onset, min(length, onset + 64)))
                if best is None or error < best[0]:
                    best = (error, candidate)
        lag = best[1]
        print("lag %d" % lag)

    def peak_error(lo, hi, moved, dropped=None):
        """The largest error over mix samples lo ... hi - 1 with the sound moved later by moved.
        With a list for dropped (and --cycle), a server cycle that holds only silence where sound
        is due is left out and counted in it instead: the server let that cycle of the engine's
        output go when the engine ran late."""
        worst = 0.0
        step = args.cycle if dropped is not None and args.cycle > 0 else hi - lo
        i = lo + moved
        while i < hi + moved:
            piece_end = min(hi + moved, (i // step + 1) * step) if step != hi - lo else hi + moved
            piece = 0.0
            silent = True
            for ch in range(len(mix)):
                for k in range(i, piece_end):
                    piece = max(piece, abs(mix[ch][k] - expected(ch, k - lag - moved)))
                    silent = silent and mix[ch][k] == 0.0
            if dropped is not None and silent and piece > 1.0e-6:
                dropped.append(i)
            else:
                worst = max(worst, piece)
            i = piece_end
        return worst

    def placements(lo, hi):
        """Where a pass may lie: as the first clip's, or whole cycles either way (with --cycle),
        within the capture."""
        moves = [k * args.cycle for k in range(-16, 17)] if args.cycle > 0 and period is not None else [0]
        return [m for m in moves if lo + m >= 0 and hi + m <= length]

    def to_db(error):
        return 20.0 * math.log10(error) if error > 0.0 else -999.0

    for index, c in enumerate(clips):
        lo, hi = c.first - origin - 1, c.end - origin + 1
        if period is None:
            lo, hi = max(lo, 0), min(hi, length)
            print("clip %d 0 %.1f 0" % (index, to_db(peak_error(lo, hi, 0))))
            continue
        # Every pass of the clip that the capture holds whole.
        p = -((lag + lo) // period)
        while lag + hi + p * period <= length:
            start, end = lag + lo + p * period, lag + hi + p * period
            moves = placements(start, end)
            # The placement that fits the clip's start best is judged whole, unless the capture
            # missed a stretch there.
            m = min(moves, key=lambda m: peak_error(start, min(start + 130, end), m)) if moves else None
            if m is None or meets_gap(start + m, end + m):
                print("skip %d %d" % (index, p))
            else:
                dropped = []
                error = peak_error(start, end, m, dropped)
                print("clip %d %d %.1f %d" % (index, p, to_db(error), len(dropped)))
            p += 1
    sys.stdout.flush()


main()
