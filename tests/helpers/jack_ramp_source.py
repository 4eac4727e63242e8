#!/usr/bin/python3
"""Feeds the audio input ports of another JACK client with a ramp, for the recording tests.

A client with --channels outputs connects output i to the i-th input port of the client named
by --target (a prefix). Every output plays the same ramp: sample n is (1 + n mod 2^21) / 2^23,
so a 24-bit recording of it holds the integers 1, 2, 3, ... and a gap or a repeat shows as a
step other than +1. It prints "READY" (and writes --ready-file, for a parent that cannot
read a pipe without blocking) once connected and runs for --seconds (until killed
when 0), then prints "FRAMES <count>". Each xrun the server reports
appends a line to --xrun-file: a sample lost there is the server's, not the recorder's.
"""
import argparse
import array
import sys
import threading

import jack

from jack_open import open_client, port_names

parser = argparse.ArgumentParser()
parser.add_argument("--name", required=True)
parser.add_argument("--target", required=True)
parser.add_argument("--channels", type=int, default=1)
parser.add_argument("--seconds", type=float, default=0.0)
parser.add_argument("--ready-file", default="")
parser.add_argument("--xrun-file", default="")
args = parser.parse_args()

client = open_client(args.name)
outports = [client.outports.register("out_%d" % (i + 1)) for i in range(args.channels)]
state = {"frame": 0}
period = 1 << 21
scale = 1.0 / (1 << 23)


@client.set_process_callback
def process(frames):
    start = state["frame"]
    block = array.array("f", [(1 + (start + i) % period) * scale for i in range(frames)]).tobytes()
    for p in outports:
        p.get_buffer()[:] = block
    state["frame"] = start + frames


@client.set_xrun_callback
def xrun(delay):
    if args.xrun_file:
        with open(args.xrun_file, "a") as f:
            f.write("XRUN %f\n" % delay)


def fail(message):
    print("*** ERROR: " + message, flush=True)
    sys.exit(1)


with client:
    targets = port_names(client, args.target, is_audio=True, is_input=True)
    if len(targets) < args.channels:
        fail("found only %s for %s" % (targets, args.target))
    for port, target in zip(outports, targets):
        client.connect(port, target)
    print("READY", flush=True)
    if args.ready_file:
        with open(args.ready_file, "w") as f:
            f.write("READY\n")

    stop = threading.Event()
    if args.seconds > 0:
        threading.Timer(args.seconds, stop.set).start()
    stop.wait()

print("FRAMES %d" % state["frame"], flush=True)
