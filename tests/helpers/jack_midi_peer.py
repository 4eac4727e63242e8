#!/usr/bin/python3
"""A JACK MIDI peer for the MIDI port tests: a client with a MIDI input "in" and output "out".

It prints "READY" once active. Every event reaching "in" is printed at the end as
"<frame time> <hex bytes>", after a line "RATE <sample rate>". With --send, once something is
connected to "out" it sends each hex message in its own process cycle, then goes on receiving.
It exits --seconds (of the clock and of the server's frames) after the first connection to one
of its ports (an event received on "in" counts as one) or the start of its timed messages: however long a loaded machine takes to set up the test, the peer listens for as long as
it is used. The first connection may take 30 s (or --seconds, when longer) to come; a peer that
nothing connects to by then exits.

With --at, each "SECONDS:HEX" message goes out that long after the first connection to "out"
(or, with --start-file, after that file appears while "out" is connected; the peer waits for
it for as long as "out" stays connected),
frame-exact, and is printed as "SENT <frame> <monotonic seconds> <hex> <written seconds>" (the monotonic clock is
the one the engine stamps with): the server's time of that frame (jack_frames_to_time), carried
over to the monotonic clock. Reading the two clocks one after the other in Python instead, a
busy machine can part the two readings by several periods. The written seconds are the monotonic
clock when the process callback wrote the message, plus its offset in the cycle: what a
receiver that stamps messages as they arrive compares with (a synchronous server that a loaded
machine slows down runs its cycles later than its frame clock says). --mtc "H:M:S:F@SECONDS+DURATION" adds an MTC quarter-frame
stream at 25 fps, built with mido, from that code for that long.
--at-clock times them by the monotonic clock instead, from the seconds written in the start file
(or from when it appeared, if it holds none), each in the cycle whose frames the server's timer
puts at that time: a synchronous server that a loaded machine holds back falls behind the clock
for good (its cycles run late and the dummy driver does not catch up: 0.37 s in 3 s was seen), so
a test that judges by the clock, such as a loop's passes, has them come when it expects.
--answer "REQUEST=REPLY" (hex) sends REPLY at the start of the next cycle after each REQUEST that
reaches "in", as a device answers an identity request.
--until FILE keeps the peer listening until FILE appears, in place of --seconds: a test that
writes it once it has stopped sending is heard whole, however long a loaded machine takes to set
it up or to play (a peer nothing ends goes after UNTIL_GIVE_UP_SECONDS).
--resend-until FILE sends the --send messages again, a group every 0.1 s, until FILE appears:
JACK drops what a receiver's process cycle misses (a loaded machine can hold a client back for
seconds), so a test that waits for what it sees rather than for a time has them come again.
"""
import argparse
import ctypes
import os
import sys
import time

import jack

parser = argparse.ArgumentParser()
parser.add_argument("--name", required=True)
parser.add_argument("--seconds", type=float, default=2.0)
parser.add_argument("--send", nargs="*", default=[])
parser.add_argument("--at", nargs="*", default=[])
parser.add_argument("--mtc", default="")
parser.add_argument("--start-file", default="")
parser.add_argument("--at-clock", action="store_true")
parser.add_argument("--resend-until", default="")
parser.add_argument("--until", default="")
parser.add_argument("--answer", nargs="*", default=[])
args = parser.parse_args()


def mtc_stream(text):
    """(seconds, bytes) of quarter frames: each cycle carries the code of its piece 0."""
    import mido
    code, when = text.split("@")
    start, duration = (float(x) for x in when.split("+"))
    h, m, s, f = (int(x) for x in code.split(":"))
    fps, rate_type = 25, 1
    frame = ((h * 60 + m) * 60 + s) * fps + f
    out = []
    for i in range(int(duration * fps * 4)):
        piece = i % 8
        if piece == 0:
            cycle_frame = frame + (i // 8) * 2
            ch, rest = divmod(cycle_frame, 3600 * fps)
            cm, rest = divmod(rest, 60 * fps)
            cs, cf = divmod(rest, fps)
            values = [cf & 15, cf >> 4, cs & 15, cs >> 4, cm & 15, cm >> 4, ch & 15,
                      ((ch >> 4) & 1) | (rate_type << 1)]
        qf = mido.Message("quarter_frame", frame_type=piece, frame_value=values[piece])
        out.append((start + i / (fps * 4.0), bytes(qf.bytes())))
    return out


timed = []
for item in args.at:
    t, h = item.split(":")
    timed.append((float(t), bytes.fromhex(h)))
if args.mtc:
    timed.extend(mtc_stream(args.mtc))
timed.sort(key=lambda e: e[0])
sent = []
start_frame = None
start_clock = None
FIRST_CONNECTION_SECONDS = 30.0
UNTIL_GIVE_UP_SECONDS = 300.0

# The main loop at the lowest real-time priority where the system grants it, below the process
# thread the server gives: on a loaded machine an ordinary thread here noticed the start file
# 0.45 s late, and held the interpreter's lock, which the process callback needs, while it waited
# for a core (the callback, and with it a synchronous server's cycle, waited as long).
try:
    os.sched_setscheduler(0, os.SCHED_FIFO, os.sched_param(1))
except (AttributeError, OSError):
    pass

client = jack.Client(args.name, no_start_server=True)

# The frame-to-time functions that the jack module leaves out, called on its client.
libjack = ctypes.CDLL("libjack.so.0")
libjack.jack_frames_to_time.restype = ctypes.c_uint64
libjack.jack_frames_to_time.argtypes = [ctypes.c_void_p, ctypes.c_uint32]
libjack.jack_get_time.restype = ctypes.c_uint64
client_pointer = ctypes.c_void_p(int(jack._ffi.cast("uintptr_t", client._ptr)))


def monotonic_seconds_of(frame):
    """The monotonic clock's time of a server frame."""
    frame_usecs = libjack.jack_frames_to_time(client_pointer, frame & 0xffffffff)
    now, jack_now = time.monotonic(), libjack.jack_get_time()
    return now - (jack_now - frame_usecs) / 1.0e6


def read_start_clock(path, default):
    """The monotonic seconds written in the start file, or the default."""
    try:
        with open(path) as f:
            return float(f.read().strip())
    except (OSError, ValueError):
        return default


answers = {}
for item in args.answer:
    request, reply = item.split("=")
    answers[bytes.fromhex(request)] = bytes.fromhex(reply)
answer_queue = []

inport = client.midi_inports.register("in")
outport = client.midi_outports.register("out")
received = []
group = [bytes.fromhex(h) for h in args.send]
pending = list(group)
sending = False


@client.set_process_callback
def process(frames):
    base = client.last_frame_time
    incoming = [(offset, bytes(data)) for offset, data in inport.incoming_midi_events()]
    for offset, data in incoming:
        received.append((base + offset, data))
    outport.clear_buffer()
    # The answers to last cycle's requests lead this cycle's output, at its first frame.
    while answer_queue:
        outport.write_midi_event(0, answer_queue.pop(0))
    answer_queue.extend(answers[data] for offset, data in incoming if data in answers)
    if sending and pending:
        outport.write_midi_event(0, pending.pop(0))
    if sending and timed and start_frame is not None:
        rate = client.samplerate
        written = time.monotonic()
        cycle_seconds = monotonic_seconds_of(base) if start_clock is not None else 0.0
        while timed:
            if start_clock is not None:
                target = base + int(round((start_clock + timed[0][0] - cycle_seconds) * rate))
            else:
                target = start_frame + int(round(timed[0][0] * rate))
            if target >= base + frames:
                break
            offset = max(0, target - base)
            when, data = timed.pop(0)
            outport.write_midi_event(offset, data)
            sent.append((base + offset, monotonic_seconds_of(base + offset), data, written + offset / rate))


with client:
    print("READY", flush=True)
    rate = client.samplerate
    end = time.monotonic() + max(args.seconds, FIRST_CONNECTION_SECONDS)
    # From its first use the peer listens for --seconds of the server's frames as well as of the
    # clock: a synchronous server that a loaded machine holds back plays fewer frames than the
    # clock says (what a test scheduled a second ahead comes later). A server that stalls is
    # given up on after a few times as long.
    end_frame = None
    give_up = end
    connected = False
    next_group = 0.0
    until_give_up = time.monotonic() + UNTIL_GIVE_UP_SECONDS
    while True:
        now = time.monotonic()
        if args.until:
            if os.path.exists(args.until) or now >= until_give_up:
                break
        elif now >= give_up or (now >= end and not (sending and timed)
                                and (end_frame is None
                                     or ((client.last_frame_time - end_frame) & 0xffffffff) < 0x80000000)):
            # Not before the timed messages are all out: a stalled cycle can hold the last back.
            break
        used = False
        # What came in was connected: a sender that connects, sends and disconnects within a few
        # cycles is gone before a loaded machine lets this loop look for it.
        if not connected and (received or client.get_all_connections(inport)
                              or client.get_all_connections(outport)):
            connected = used = True
        if (pending or timed) and not sending and client.get_all_connections(outport):
            # Waiting for the start file is being used: a loaded machine can take longer than
            # --seconds from the first connection to the test's readiness.
            used = True
            if not args.start_file or os.path.exists(args.start_file):
                if args.at_clock:
                    start_clock = read_start_clock(args.start_file, now)
                start_frame = client.frame_time + client.blocksize * 2
                sending = True
        if sending and group and args.resend_until:
            if not os.path.exists(args.resend_until):
                used = True
                if not pending and now >= next_group:
                    pending.extend(group)
            if pending:
                next_group = now + 0.1
        if used:
            end = now + args.seconds if end_frame is None else max(end, now + args.seconds)
            end_frame = (client.last_frame_time + int(args.seconds * rate)) & 0xffffffff
            give_up = end + max(30.0, 3 * args.seconds)
        time.sleep(0.005)

print("RATE %d" % rate)
for frame, when, data, written in sent:
    print("SENT %d %.6f %s %.6f" % (frame, when, data.hex(), written))
for frame, data in received:
    print("%d %s" % (frame, data.hex()))
sys.stdout.flush()
