#!/usr/bin/python3
"""Records the audio output ports of another JACK client into a WAV file, for the playback tests.

A client with one audio input per channel connects each input to the next output port of the
client named by --source (a prefix, as JACK may add "-01" to a taken name). It lets --settle
seconds pass once connected, then writes the next --seconds as a 24-bit WAV at the server's
rate. It prints "RATE <sample rate>" and "FRAMES <count>", or "*** ERROR: " and exits 1.

With --gaps, the cycles in which the server did not call this client (a loaded machine) are kept
in the file as silence, so that the file stays on the server's time line, and listed in the gaps
file as "<first frame> <count>" lines, for a judge that must not take them for sound.
"""
import argparse
import struct
import sys
import threading
import time
import wave

import jack

from jack_open import open_client, port_names

parser = argparse.ArgumentParser()
parser.add_argument("--name", required=True)
parser.add_argument("--source", required=True)
parser.add_argument("--channels", type=int, default=2)
parser.add_argument("--seconds", type=float, default=1.0)
parser.add_argument("--settle", type=float, default=0.3)
parser.add_argument("--out", required=True)
parser.add_argument("--gaps")
args = parser.parse_args()

client = open_client(args.name)
inports = [client.inports.register("in_%d" % (i + 1)) for i in range(args.channels)]
blocks = []
gaps = []
state = {"skip": 0, "wanted": 0, "recording": False, "next": None, "frames": 0}
done = threading.Event()


@client.set_process_callback
def process(frames):
    if not state["recording"] or done.is_set():
        return
    if state["skip"] > 0:
        state["skip"] -= frames
        return
    if args.gaps:
        start = client.last_frame_time
        if state["next"] is not None and start > state["next"]:
            missed = start - state["next"]
            gaps.append((state["frames"], missed))
            blocks.append([bytes(4 * missed) for _ in inports])
            state["frames"] += missed
            state["wanted"] -= missed
        state["next"] = start + frames
    blocks.append([bytes(p.get_buffer()) for p in inports])
    state["frames"] += frames
    state["wanted"] -= frames
    if state["wanted"] <= 0:
        done.set()


def fail(message):
    print("*** ERROR: " + message, flush=True)
    sys.exit(1)


with client:
    sources = port_names(client, args.source, is_audio=True, is_output=True)
    if len(sources) < args.channels:
        fail("found only %s for %s" % (sources, args.source))
    for port, source in zip(inports, sources):
        client.connect(source, port)

    rate = client.samplerate
    state["skip"] = int(args.settle * rate)
    state["wanted"] = int(args.seconds * rate)
    state["recording"] = True
    if not done.wait(args.settle + args.seconds + 10.0):
        fail("the server stopped calling back")
    time.sleep(0.01)

# Interleaves the float blocks into 24-bit frames.
channels = [b"".join(b[ch] for b in blocks) for ch in range(args.channels)]
samples = [struct.unpack("<%df" % (len(c) // 4), c) for c in channels]
count = min(len(s) for s in samples)
frames = bytearray()
for i in range(count):
    for s in samples:
        v = max(-1.0, min(1.0, s[i]))
        frames += struct.pack("<i", int(round(v * 8388607.0)))[:3]

with wave.open(args.out, "wb") as w:
    w.setnchannels(args.channels)
    w.setsampwidth(3)
    w.setframerate(rate)
    w.writeframes(bytes(frames))

if args.gaps:
    with open(args.gaps, "w") as g:
        for first, missed in gaps:
            g.write("%d %d\n" % (first, missed))

print("RATE %d" % rate)
print("FRAMES %d" % count)
sys.stdout.flush()
