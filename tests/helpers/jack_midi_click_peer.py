#!/usr/bin/python3
"""A JACK peer that hears MIDI and audio together, for the frame-exact MIDI tests.

A client with a MIDI input "in" and one audio input "audio" connects "audio" to the first audio
output port of the client named by --source (a prefix), as soon as that port exists. It prints
"READY" once active. In every process cycle it notes the server frame of each MIDI event on
"in" and of each click on "audio" (a sample above 0.3 after at least 100 frames below it).
--seconds (of the clock and of the server's frames) after "audio" is connected (or after its
start, when the source never appears) it prints "RATE <sample rate>", "XRUNS <count>", then "NOTE <frame> <hex bytes>" and
"CLICK <frame>" lines, and exits. With --until FILE it listens until FILE appears instead (a test
writes it once it has played, however long a loaded machine took to get there), and gives up
after UNTIL_GIVE_UP_SECONDS.

The process thread asks for real-time scheduling on its first cycle, so that the load the test
puts on the machine does not make the peer itself miss cycles.
"""
import argparse
import array
import os
import sys
import threading
import time

import jack

from jack_open import open_client, port_names

UNTIL_GIVE_UP_SECONDS = 300.0

parser = argparse.ArgumentParser()
parser.add_argument("--name", required=True)
parser.add_argument("--source", required=True)
parser.add_argument("--seconds", type=float, default=5.0)
parser.add_argument("--until", default="")
args = parser.parse_args()

client = open_client(args.name)
midi_in = client.midi_inports.register("in")
audio_in = client.inports.register("audio")
notes, clicks = [], []
state = {"quiet": 1000, "asked": False, "xruns": 0}
lock = threading.Lock()


@client.set_process_callback
def process(frames):
    if not state["asked"]:
        state["asked"] = True
        try:
            os.sched_setscheduler(0, os.SCHED_FIFO, os.sched_param(5))
        except OSError:
            pass

    start = client.last_frame_time
    heard = [(start + offset, bytes(data).hex()) for offset, data in midi_in.incoming_midi_events()]

    samples = array.array("f")
    samples.frombytes(bytes(audio_in.get_buffer()))
    found = []
    quiet = state["quiet"]

    if max(samples) <= 0.3:
        quiet += frames
    else:
        for i, s in enumerate(samples):
            if s > 0.3:
                if quiet >= 100:
                    found.append(start + i)
                quiet = 0
            else:
                quiet += 1

    state["quiet"] = quiet

    if heard or found:
        with lock:
            notes.extend(heard)
            clicks.extend(found)


@client.set_xrun_callback
def xrun(delay):
    state["xruns"] += 1


with client:
    print("READY", flush=True)
    deadline = time.monotonic() + args.seconds
    connected = False
    # Once connected, --seconds of the server's frames as well as of the clock: a synchronous
    # server that a loaded machine holds back plays fewer frames than the clock says. A server
    # that stalls is given up on after a few times as long.
    end_frame = None
    give_up = deadline

    until_give_up = time.monotonic() + UNTIL_GIVE_UP_SECONDS

    def listening():
        now = time.monotonic()
        if args.until:
            return not os.path.exists(args.until) and now < until_give_up
        if now >= give_up:
            return False
        return now < deadline or (end_frame is not None
                                  and ((client.last_frame_time - end_frame) & 0xffffffff) >= 0x80000000)

    while listening():
        if not connected:
            sources = port_names(client, args.source, is_audio=True, is_output=True)
            if sources:
                # Its client lists its ports before it is active, and JACK connects only the
                # ports of active clients: refused now, tried again on the next pass.
                try:
                    client.connect(sources[0], audio_in)
                    connected = True
                    deadline = time.monotonic() + args.seconds
                    end_frame = (client.last_frame_time + int(args.seconds * client.samplerate)) & 0xffffffff
                    give_up = deadline + max(30.0, 3 * args.seconds)
                except jack.JackError:
                    pass
        time.sleep(0.02)

    rate = client.samplerate

with lock:
    print("RATE %d" % rate)
    print("XRUNS %d" % state["xruns"])
    for frame, data in notes:
        print("NOTE %d %s" % (frame, data))
    for frame in clicks:
        print("CLICK %d" % frame)

sys.stdout.flush()
