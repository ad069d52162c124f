#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets: replies, each after the request it answers, and
packed-ASCII fields."""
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


# The request a reply input starts with: flags, command or polling address, sub-command.
REQUEST_LONG = 0x01
ADDRESS_VALID = 0x02
WITH_SUB = 0x04
TWO_WIRE_PREAMBLES = 0x08


def short_request(poll_address=0, flags=0):
    return bytes([flags, poll_address, 0])


def long_request(command, sub=None, flags=ADDRESS_VALID):
    flags |= REQUEST_LONG
    if sub is not None:
        flags |= WITH_SUB
    return bytes([flags, command, sub or 0])


def answering(command, reply, sub=None):
    """A long reply after the long request for its command (and sub-command)."""
    return long_request(command, sub) + reply


def short_in_long_layout(command, long_count, long_data):
    """A short reply whose bytes, read in the long layout, announce long_count and begin with long_data;
    the byte it does not use is set so that the checksum, read as long data, is not zero."""
    for spare in range(256):
        reply = short_reply(command, bytes([spare, long_count, 0, 0]) + long_data)
        if reply[-1] != 0:
            return reply
    raise ValueError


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
    "cmd000-short": short_request() + short_reply(0, IDENTITY),
    "cmd000-short-poll5": short_request(5, TWO_WIRE_PREAMBLES) + frame(
        bytes([0x06, 0x85, 0, len(IDENTITY) + 2, 0, 0]) + IDENTITY),
    "cmd000-long": answering(0, long_reply(0, IDENTITY)),
    "cmd003-dynamic": answering(3, long_reply(3, floats(12.5) + bytes([32]) + floats(21.3) + bytes([32])
                                              + floats(20.9) + bytes([32]) + floats(0.4))),
    "cmd006-polladdress": answering(6, long_reply(6, bytes([3]))),
    "cmd012-message": answering(12, long_reply(12, MESSAGE)),
    "cmd013-tagdescdate": answering(13, long_reply(13, TAG_DESC_DATE)),
    "cmd016-finalassembly": answering(16, long_reply(16, bytes([0x01, 0xE2, 0x40]))),
    "cmd018-tagdescdate": answering(18, long_reply(18, TAG_DESC_DATE, preambles=20)),
    "cmd036-upperrange": answering(36, long_reply(36, b"")),
    # A short reply that ends before the long byte count: only a decoder that reads no data decides.
    "cmd037-short-kept": long_request(37) + short_reply(37, b""),
    "cmd003-short-nodata": long_request(3) + short_reply(3, b""),
    "cmd042-short-unknown": long_request(42) + short_reply(42, b""),
    "cmd040-fixedcurrent": answering(40, long_reply(40, floats(12.0))),
    "cmd042-unknown": answering(42, long_reply(42, b"")),
    "cmd045-trimzero": answering(45, long_reply(45, floats(4.0), status=0x10)),
    "cmd144-sensor": answering(144, long_reply(144, device(1, bytes([1, 1]) + floats(0.0, 100.0, 1.0)
                                                           + bytes([3]) + floats(-200.0))), sub=1),
    "cmd144-inputcal": answering(144, long_reply(144, device(3, floats(0.0, 100.0))), sub=3),
    "cmd144-caldata-mv": answering(144, long_reply(144, device(4, bytes([0]) + floats(0.0, 50.0))), sub=4),
    "cmd144-caldata-ohm": answering(144, long_reply(144, device(4, bytes([1]) + floats(0.0, 100.0, 200.0,
                                                                                       400.0))), sub=4),
    "cmd144-cjc": answering(144, long_reply(144, device(5, floats(25.0, 0.1))), sub=5),
    "cmd144-process": answering(144, long_reply(144, device(6, floats(1.0, 2.0, 3.0, 4.0, 5.0, 6.0))),
                                sub=6),
    "cmd144-alarm": answering(144, long_reply(144, device(8, floats(21.75))), sub=8),
    "cmd144-direction": answering(144, long_reply(144, device(10, bytes([1]))), sub=10),
    # Short replies read in the long layout: the sub-command, or the data they announce, never came.
    "cmd144-short-nosubcommand": long_request(144, 8) + short_reply(144, bytes([0, 6])),
    "cmd144-short-nodata": long_request(144, flags=0) + short_reply(144, bytes([0, 5])),
    "cmd144-short-cutshort": long_request(144, 8) + short_in_long_layout(144, 9, bytes([0xFE, 8])),
    "cmd145-write": answering(145, long_reply(145, bytes([0xFE, 9, 1])), sub=9),
    "cmd145-nosub": long_request(145, flags=0) + long_reply(145, bytes([0xFE, 9, 1])),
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
