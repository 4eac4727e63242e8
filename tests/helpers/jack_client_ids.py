#!/usr/bin/python3
"""Prints the JACK clients whose names start with --prefix, one "<name> <uuid>" a line.

The server gives every client it admits a new uuid. A port's uuid is not new: a new port takes
the slot, and with it the uuid, of a port that went, so a program whose client took the name
and the ports of one that quit shows the same "<name>:<port> <uuid>" as that one did. Only the
client's uuid tells the two apart."""
import argparse

import jack

from jack_open import open_client, port_names

parser = argparse.ArgumentParser()
parser.add_argument("--prefix", required=True)
args = parser.parse_args()

client = open_client("client-ids")

for name in sorted({p.split(":")[0] for p in port_names(client, args.prefix)}):
    try:
        print(name, client.get_uuid_for_client_name(name))
    except jack.JackError:
        pass    # gone since the list was read

client.close()
