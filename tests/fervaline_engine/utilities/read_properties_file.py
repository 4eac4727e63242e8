#!/usr/bin/python3
"""Reads a binary properties file on its own, without the toolkit: a little-endian int tag
"PROP", a little-endian int count, then count pairs of zero-terminated UTF-8 key and value.
Prints the pairs as one JSON object; exits 2 when the layout is broken."""
import json
import struct
import sys

data = open(sys.argv[1], "rb").read()
if len(data) < 8 or data[:4] != b"PROP":
    sys.exit(2)
(count,) = struct.unpack_from("<i", data, 4)
pos = 8
pairs = {}
for _ in range(count):
    fields = []
    for _ in range(2):
        end = data.index(b"\0", pos)
        fields.append(data[pos:end].decode("utf-8"))
        pos = end + 1
    pairs[fields[0]] = fields[1]
if pos != len(data):
    sys.exit(2)
print(json.dumps(pairs, sort_keys=True))
