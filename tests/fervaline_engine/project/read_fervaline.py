#!/usr/bin/python3
"""An independent reader and writer of ".fervaline" project files.

read FILE: prints what the file holds as JSON.
write FILE JSON: writes a project from {"project", "properties", "items": [{number, name, type, description,
path, length}], "words": {word: [numbers]}}, laid out as the format describes."""
import json
import struct
import sys


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def int32(self):
        (v,) = struct.unpack_from("<i", self.data, self.pos)
        self.pos += 4
        return v

    def int16(self):
        (v,) = struct.unpack_from("<h", self.data, self.pos)
        self.pos += 2
        return v

    def double(self):
        (v,) = struct.unpack_from("<d", self.data, self.pos)
        self.pos += 8
        return v

    def text(self):
        end = self.data.index(b"\0", self.pos)
        s = self.data[self.pos:end].decode("utf-8")
        self.pos = end + 1
        return s


def read(path):
    with open(path, "rb") as f:
        r = Reader(f.read())

    if r.data[:4] != b"FP01":
        raise SystemExit("wrong magic")
    r.pos = 4
    project = r.int32()
    index_offset = r.int32()
    search_offset = r.int32()
    properties = {}
    for _ in range(r.int32()):
        name = r.text()
        length = r.int32()
        value = r.data[r.pos:r.pos + length]
        assert value[-1:] == b"\0" and len(value) == length
        properties[name] = value[:-1].decode("utf-8")
        r.pos += length

    r.pos = index_offset
    entries = [(r.int32(), r.int32()) for _ in range(r.int32())]
    items = []
    for number, offset in entries:
        r.pos = offset
        items.append({"number": number, "name": r.text(), "type": r.text(), "description": r.text(),
                      "path": r.text(), "length": r.double()})

    r.pos = search_offset
    words = {}
    for _ in range(r.int32()):
        word = r.text()
        words[word] = [r.int32() for _ in range(r.int16())]

    return {"project": project, "properties": properties, "items": items, "words": words,
            "wordOrder": list(words.keys())}


def text(s):
    return s.encode("utf-8") + b"\0"


def write(path, layout):
    out = bytearray(b"FP01")
    out += struct.pack("<iiii", layout["project"], 0, 0, len(layout["properties"]))
    for name, value in layout["properties"].items():
        out += text(name) + struct.pack("<i", len(value.encode("utf-8")) + 1) + text(value)
    offsets = []
    for item in layout["items"]:
        offsets.append(len(out))
        out += text(item["name"]) + text(item["type"]) + text(item["description"]) + text(item["path"])
        out += struct.pack("<d", item["length"])
    index_offset = len(out)
    out += struct.pack("<i", len(offsets))
    for item, offset in zip(layout["items"], offsets):
        out += struct.pack("<ii", item["number"], offset)
    search_offset = len(out)
    words = sorted(layout["words"].items())
    out += struct.pack("<i", len(words))
    for word, numbers in words:
        out += text(word) + struct.pack("<h", len(numbers)) + b"".join(struct.pack("<i", n) for n in numbers)
    struct.pack_into("<ii", out, 8, index_offset, search_offset)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2], json.loads(sys.argv[3]))
    else:
        print(json.dumps(read(sys.argv[-1])))
