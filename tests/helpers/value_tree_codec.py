#!/usr/bin/env python3
"""An independent reader and writer of the toolkit's binary state-tree stream, for tests.

A tree is {"type": str, "props": [[name, value], ...], "children": [tree, ...]}; a value is one of
{"int": n}, {"int64": n}, {"double": x}, {"bool": b}, {"string": s}, {"binary": hex},
{"array": [value, ...]}, {"void": null}, {"undefined": null}.

    value_tree_codec.py decode FILE          prints the tree as JSON
    value_tree_codec.py encode JSON_FILE OUT writes the tree's stream
"""

import json
import struct
import sys

INT, TRUE, FALSE, DOUBLE, STRING, INT64, ARRAY, BINARY, UNDEFINED = range(1, 10)


def compressed_int(value):
    magnitude = -value if value < 0 else value
    body = b""
    while magnitude > 0:
        body += bytes([magnitude & 0xFF])
        magnitude >>= 8
    return bytes([len(body) | (0x80 if value < 0 else 0)]) + body


def text(s):
    return s.encode("utf-8") + b"\0"


def encode_value(v):
    (kind, payload), = v.items()
    if kind == "void":
        return compressed_int(0)
    if kind == "bool":
        return compressed_int(1) + bytes([TRUE if payload else FALSE])
    if kind == "undefined":
        return compressed_int(1) + bytes([UNDEFINED])
    if kind == "int":
        return compressed_int(5) + bytes([INT]) + struct.pack("<i", payload)
    if kind == "int64":
        return compressed_int(9) + bytes([INT64]) + struct.pack("<q", payload)
    if kind == "double":
        return compressed_int(9) + bytes([DOUBLE]) + struct.pack("<d", payload)
    if kind == "string":
        body = text(payload)
        return compressed_int(len(body) + 1) + bytes([STRING]) + body
    if kind == "binary":
        body = bytes.fromhex(payload)
        return compressed_int(len(body) + 1) + bytes([BINARY]) + body
    if kind == "array":
        body = compressed_int(len(payload)) + b"".join(encode_value(x) for x in payload)
        return compressed_int(len(body) + 1) + bytes([ARRAY]) + body
    raise ValueError("unknown value kind " + kind)


def encode_tree(tree):
    out = text(tree["type"]) + compressed_int(len(tree["props"]))
    for name, value in tree["props"]:
        out += text(name) + encode_value(value)
    out += compressed_int(len(tree["children"]))
    for child in tree["children"]:
        out += encode_tree(child)
    return out


class Reader:
    def __init__(self, data):
        self.data, self.pos = data, 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise ValueError("truncated")
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def compressed_int(self):
        size = self.take(1)[0]
        if size & 0x7F > 4:
            raise ValueError("bad count")
        value = int.from_bytes(self.take(size & 0x7F), "little")
        return -value if size & 0x80 else value

    def text(self):
        end = self.data.index(b"\0", self.pos)
        s = self.data[self.pos:end].decode("utf-8")
        self.pos = end + 1
        return s

    def value(self):
        size = self.compressed_int()
        if size <= 0:
            return {"void": None}
        marker = self.take(1)[0]
        if marker == INT:
            return {"int": struct.unpack("<i", self.take(4))[0]}
        if marker in (TRUE, FALSE):
            return {"bool": marker == TRUE}
        if marker == DOUBLE:
            return {"double": struct.unpack("<d", self.take(8))[0]}
        if marker == INT64:
            return {"int64": struct.unpack("<q", self.take(8))[0]}
        if marker == STRING:
            return {"string": self.take(size - 1).split(b"\0")[0].decode("utf-8")}
        if marker == BINARY:
            return {"binary": self.take(size - 1).hex()}
        if marker == ARRAY:
            return {"array": [self.value() for _ in range(self.compressed_int())]}
        if marker == UNDEFINED:
            return {"undefined": None}
        self.take(size - 1)
        return {"void": None}

    def tree(self):
        tree = {"type": self.text(), "props": [], "children": []}
        for _ in range(self.compressed_int()):
            name = self.text()
            tree["props"].append([name, self.value()])
        for _ in range(self.compressed_int()):
            tree["children"].append(self.tree())
        return tree


def main(argv):
    if argv[1] == "decode":
        with open(argv[2], "rb") as f:
            print(json.dumps(Reader(f.read()).tree(), indent=1))
    elif argv[1] == "encode":
        with open(argv[2]) as f, open(argv[3], "wb") as out:
            out.write(encode_tree(json.load(f)))
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
