"""Opens a JACK client for the test peers, trying again for a while: on a loaded machine the
server can miss the handshake of an open ("server_error") and answer the next one. Each try
is a fresh process: libjack is left unusable in a process whose open failed (a later open
there dies of a bus error). Also lists the ports of a client, riding out clients that leave
while the list is read."""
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


def port_names(client, client_prefix, **kinds):
    """The names of the ports (of the kinds given, as for Client.get_ports) whose client's name
    starts with client_prefix, those of the client of exactly that name first: JACK names a
    second client of a taken name "<name>-01", and a test that knows its program's client must
    not take another program's. The server lists every port by name and each is then looked up:
    a port of another client that leaves between the two fails the lookup, so the list is read
    again."""
    for _ in range(100):
        try:
            names = [p.name for p in client.get_ports(**kinds)
                     if p.name.split(":")[0].startswith(client_prefix)]
            return sorted(names, key=lambda name: name.split(":")[0] != client_prefix)
        except jack.JackError:
            time.sleep(0.01)
    return []
