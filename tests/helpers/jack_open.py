"""Opens a JACK client for the test peers, trying again for a while: on a loaded machine the
server can miss the handshake of an open ("server_error") and answer the next one. Each try
is a fresh process: libjack is left unusable in a process whose open failed (a later open
there dies of a bus error)."""
import os
import sys
import time

import jack

DEADLINE_VARIABLE = "FERVALINE_JACK_OPEN_DEADLINE"


def open_client(name, seconds=10.0):
    deadline = float(os.environ.get(DEADLINE_VARIABLE) or time.monotonic() + seconds)
    try:
        return jack.Client(name, no_start_server=True)
    except jack.JackOpenError as error:
        if time.monotonic() >= deadline:
            print("*** ERROR: cannot open the JACK client %s: %s" % (name, error), flush=True)
            sys.exit(1)
    sys.stdout.flush()
    time.sleep(0.2)
    os.environ[DEADLINE_VARIABLE] = repr(deadline)
    os.execv(sys.executable, [sys.executable] + sys.argv)
