#!/usr/bin/env python3
"""Reads the toolkit's memory-block text ("<bytes>.<6-bit chars>") of a binary value tree (the
first argument, else stdin) and prints the tree as XML. Written from the formats alone, so that an encoder drift shows
instead of cancelling out in a round trip through the same library."""

import struct
import sys
from xml.sax.saxutils import quoteattr

TABLE = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def memory_block_from_text(text):
    count, _, chars = text.strip().partition(".")
    size = int(count)
    bits = 0
    for i, c in enumerate(chars):
        bits |= TABLE.index(c) << (6 * i)
    return (bits & ((1 << (8 * size)) - 1)).to_bytes(size, "little")


class Reader:
    def __init__(self, data):
        self.data, self.pos = data, 0

    def byte(self):
        b = self.data[self.pos]
        self.pos += 1
        return b

    def take(self, n):
        chunk = self.data[self.pos:self.pos + n]
        if len(chunk) != n:
            raise ValueError("truncated")
        self.pos += n
        return chunk

    def compressed_int(self):
        size = self.byte()
        negative = size & 0x80
        value = int.from_bytes(self.take(size & 0x7f), "little")
        return -value if negative else value

    def string(self):
        end = self.data.index(0, self.pos)
        s = self.data[self.pos:end].decode("utf-8")
        self.pos = end + 1
        return s

    def var(self):
        n = self.compressed_int()
        if n == 0:
            return ""
        body = Reader(self.take(n))
        kind = body.byte()
        if kind == 1:
            return str(struct.unpack("<i", body.take(4))[0])
        if kind == 2:
            return "1"
        if kind == 3:
            return "0"
        if kind == 4:
            return repr(struct.unpack("<d", body.take(8))[0])
        if kind == 5:
            return body.string()
        if kind == 6:
            return str(struct.unpack("<q", body.take(8))[0])
        raise ValueError("unexpected var kind %d" % kind)

    def tree(self):
        name = self.string()
        props = [(self.string(), self.var()) for _ in range(self.compressed_int())]
        children = [self.tree() for _ in range(self.compressed_int())]
        attributes = "".join(" %s=%s" % (k, quoteattr(v)) for k, v in props)
        if not children:
            return "<%s%s/>" % (name, attributes)
        return "<%s%s>%s</%s>" % (name, attributes, "".join(children), name)


if __name__ == "__main__":
    text = sys.argv[1] if len(sys.argv) > 1 else sys.stdin.read()
    print(Reader(memory_block_from_text(text)).tree())
