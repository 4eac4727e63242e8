#!/usr/bin/env python3
"""Adds loop metadata chunks to audio files that sox made, independently of the program's writers.

    loop_chunks.py acid WAV [DENOMINATOR]   appends an ACID chunk (8 beats, 4/DENOMINATOR, 120 bpm)
    loop_chunks.py basc AIFF KEY            appends an Apple-loop chunk (key 1 minor .. 4 both)
"""

import struct
import sys


def add_acid(path, denominator=4):
    data = bytearray(open(path, "rb").read())
    assert data[:4] == b"RIFF" and data[8:12] == b"WAVE"
    body = struct.pack("<IHHfIHHf", 0, 60, 0x8000, 0.0, 8, denominator, 4, 120.0)
    data += b"acid" + struct.pack("<I", len(body)) + body
    struct.pack_into("<I", data, 4, len(data) - 8)
    open(path, "wb").write(data)


def add_basc(path, key):
    data = bytearray(open(path, "rb").read())
    assert data[:4] == b"FORM" and data[8:12] in (b"AIFF", b"AIFC")
    body = struct.pack(">IIHHHHH", 1, 8, 60, key, 4, 4, 1) + bytes(66)
    data += b"basc" + struct.pack(">I", len(body)) + body
    struct.pack_into(">I", data, 4, len(data) - 8)
    open(path, "wb").write(data)


if __name__ == "__main__":
    if sys.argv[1] == "acid":
        add_acid(sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 4)
    elif sys.argv[1] == "basc":
        add_basc(sys.argv[2], int(sys.argv[3]))
    else:
        raise SystemExit(__doc__)
