#!/usr/bin/python3
"""A JACK MIDI peer for the MIDI port tests: a client with a MIDI input "in" and output "out".

It prints "READY" once active. Every event reaching "in" is printed at the end as
"<frame time> <hex bytes>", after a line "RATE <sample rate>". With --send, once something is
connected to "out" it sends each hex message in its own process cycle, then goes on receiving.
It exits after --seconds.
"""
import argparse
import sys
import time

import jack

parser = argparse.ArgumentParser()
parser.add_argument("--name", required=True)
parser.add_argument("--seconds", type=float, default=2.0)
parser.add_argument("--send", nargs="*", default=[])
args = parser.parse_args()

client = jack.Client(args.name, no_start_server=True)
inport = client.midi_inports.register("in")
outport = client.midi_outports.register("out")
received = []
pending = [bytes.fromhex(h) for h in args.send]
sending = False


@client.set_process_callback
def process(frames):
    base = client.last_frame_time
    for offset, data in inport.incoming_midi_events():
        received.append((base + offset, bytes(data)))
    outport.clear_buffer()
    if sending and pending:
        outport.write_midi_event(0, pending.pop(0))


with client:
    print("READY", flush=True)
    end = time.monotonic() + args.seconds
    while time.monotonic() < end:
        if pending and not sending and client.get_all_connections(outport):
            sending = True
        time.sleep(0.005)
    rate = client.samplerate

print("RATE %d" % rate)
for frame, data in received:
    print("%d %s" % (frame, data.hex()))
sys.stdout.flush()
