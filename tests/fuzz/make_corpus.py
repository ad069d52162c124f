#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets: well-formed replies and packed-ASCII fields."""
import os
import struct
from functools import reduce

HERE = os.path.dirname(os.path.abspath(__file__))
ADDRESS = bytes.fromhex("110A00002A")  # the long address the reply target expects


def checksum(body):
    return reduce(lambda a, b: a ^ b, body, 0)


def frame(body, preambles=5):
    return b"\xff" * preambles + body + bytes([checksum(body)])


def short_reply(command, data, status=0):
    body = bytes([0x06, 0x80, command, len(data) + 2, 0, status]) + data
    return frame(body)


def long_reply(command, data, status=0, preambles=5):
    body = bytes([0x86]) + ADDRESS + bytes([command, len(data) + 2, 0, status]) + data
    return frame(body, preambles)


def floats(*values):
    return b"".join(struct.pack(">f", v) for v in values)


def device(sub, payload, status=1):
    return bytes([0xFE, sub, status]) + payload


def pack_ascii(text, chars):
    codes = [ord(c) & 0x3F for c in text.upper().ljust(chars)[:chars]]
    out = bytearray()
    for i in range(0, chars, 4):
        c0, c1, c2, c3 = codes[i:i + 4]
        out += bytes([(c0 << 2 | c1 >> 4) & 0xFF, (c1 << 4 | c2 >> 2) & 0xFF, (c2 << 6 | c3) & 0xFF])
    return bytes(out)


IDENTITY = bytes.fromhex("FE110A05050102030400002A")
TAG_DESC_DATE = pack_ascii("TT301", 8) + pack_ascii("BOILER INLET", 16) + bytes([15, 6, 124])
MESSAGE = pack_ascii("CALIBRATED 2024-06-15", 32)

REPLIES = {
    "cmd000-short": short_reply(0, IDENTITY),
    "cmd000-long": long_reply(0, IDENTITY),
    "cmd003-dynamic": long_reply(3, floats(12.5) + bytes([32]) + floats(21.3) + bytes([32]) + floats(20.9)
                                 + bytes([32]) + floats(0.4)),
    "cmd006-polladdress": long_reply(6, bytes([3])),
    "cmd012-message": long_reply(12, MESSAGE),
    "cmd013-tagdescdate": long_reply(13, TAG_DESC_DATE),
    "cmd016-finalassembly": long_reply(16, bytes([0x01, 0xE2, 0x40])),
    "cmd018-tagdescdate": long_reply(18, TAG_DESC_DATE, preambles=20),
    "cmd036-upperrange": long_reply(36, b""),
    "cmd040-fixedcurrent": long_reply(40, floats(12.0)),
    "cmd045-trimzero": long_reply(45, floats(4.0), status=0x10),
    "cmd144-sensor": long_reply(144, device(1, bytes([1, 1]) + floats(0.0, 100.0, 1.0) + bytes([3])
                                           + floats(-200.0))),
    "cmd144-inputcal": long_reply(144, device(3, floats(0.0, 100.0))),
    "cmd144-caldata-mv": long_reply(144, device(4, bytes([0]) + floats(0.0, 50.0))),
    "cmd144-caldata-ohm": long_reply(144, device(4, bytes([1]) + floats(0.0, 100.0, 200.0, 400.0))),
    "cmd144-cjc": long_reply(144, device(5, floats(25.0, 0.1))),
    "cmd144-process": long_reply(144, device(6, floats(1.0, 2.0, 3.0, 4.0, 5.0, 6.0))),
    "cmd144-alarm": long_reply(144, device(8, floats(21.75))),
    "cmd144-direction": long_reply(144, device(10, bytes([1]))),
    "cmd145-write": long_reply(145, bytes([0xFE, 9, 1])),
}

FIELDS = {
    "tag": pack_ascii("TT301", 8),
    "descriptor": pack_ascii("BOILER INLET", 16),
    "message": MESSAGE,
    "tagdescdate": TAG_DESC_DATE,
}


def write(folder, files):
    path = os.path.join(HERE, "corpus", folder)
    os.makedirs(path, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(path, name), "wb") as out:
            out.write(data)


write("fuzz_hartreply", REPLIES)
write("fuzz_packedascii", FIELDS)
