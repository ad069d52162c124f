#!/usr/bin/env python3
r"""Writes the seed corpus of the fuzz targets: replies, each after the request it answers, and
packed-ASCII fields. Each folder holds exactly the files written here.

The reply seeds were made by hand, one for each refusal and outcome of the parser and its decoders,
and kept only where they add coverage. To check them, with a fuzz build (HART_FUZZ=ON, clang) in
build-fuzz, from the top folder:

    build-fuzz/tests/fuzz/fuzz_hartreply -runs=0 tests/fuzz/corpus/fuzz_hartreply
        the seeds alone: "cov:" on the INITED line
    work=$(mktemp -d) && build-fuzz/tests/fuzz/fuzz_hartreply -max_total_time=120 -max_len=2103 \
        -print_final_stats=1 "$work" tests/fuzz/corpus/fuzz_hartreply
        a campaign from them: "cov:" on the DONE line, which should stay within 1 % of the seeds

and, for the branches themselves, a plain build with clang's -fprofile-instr-generate
-fcoverage-mapping replaying the folder, read with llvm-profdata merge and llvm-cov show
-show-branches=count on link/hart_serial.cpp, link/hart_frame.cpp and mainwindow/hartformats.cpp."""
import os
import struct
from functools import reduce

HERE = os.path.dirname(os.path.abspath(__file__))
ADDRESS = bytes.fromhex("110A00002A")  # the long address the reply target expects


def checksum(body):
    return reduce(lambda a, b: a ^ b, body, 0)


def frame(body, preambles=5):
    return b"\xff" * preambles + body + bytes([checksum(body)])


def short_reply(command, data, status=0, poll_address=0):
    body = bytes([0x06, 0x80 | poll_address, command, len(data) + 2, 0, status]) + data
    return frame(body)


def long_reply(command, data, status=0, preambles=5, delimiter=0x86):
    body = bytes([delimiter]) + ADDRESS + bytes([command, len(data) + 2, 0, status]) + data
    return frame(body, preambles)


def countless_reply(command):
    """A long reply with byte count 0: its checksum stands where the status bytes would."""
    return frame(bytes([0x86]) + ADDRESS + bytes([command, 0]))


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


def identity(preambles=5):
    return bytes([0xFE, 0x11, 0x0A, preambles]) + bytes.fromhex("0501020304") + bytes.fromhex("00002A")


def tag_desc_date(year, month, day, tag="TT301"):
    return pack_ascii(tag, 8) + pack_ascii("BOILER INLET", 16) + bytes([day, month, year - 1900])


def date_reply(year, month, day, **options):
    return answering(13, long_reply(13, tag_desc_date(year, month, day, **options)))


def padded(reply, length):
    return reply + bytes(length - len(reply))


IDENTITY = identity()
TAG_DESC_DATE = tag_desc_date(2024, 6, 15)
MESSAGE = pack_ascii("CALIBRATED 2024-06-15", 32)
RECEIVE_BUFFER = 1024

REPLIES = {
    # Shorter than the request header: the target returns before any parsing.
    "request-cut": long_request(3)[:2],
    "cmd000-short": short_request() + short_reply(0, IDENTITY),
    "cmd000-short-poll5-manypreambles": short_request(5, TWO_WIRE_PREAMBLES) + short_reply(
        0, identity(preambles=25), poll_address=5),
    "cmd000-long-fewpreambles": answering(0, long_reply(0, identity(preambles=3))),
    "cmd000-nomarker": short_request() + short_reply(0, bytes([0]) + IDENTITY[1:]),
    "cmd000-shortcount": short_request() + short_reply(0, IDENTITY[:-1]),
    # Doubled in the receive buffer, the next preamble stands as the polling address.
    "cmd000-cutaddress": short_request() + b"\xff" * 7 + b"\x06",
    "cmd003-empty": long_request(3),
    "cmd003-onepreamble": answering(3, long_reply(3, b"", preambles=1)),
    "cmd003-twopreambles": answering(3, long_reply(3, b"", preambles=2)),
    "cmd003-preamblesonly": answering(3, b"\xff" * 10),
    # No delimiter among the first bytes: the first byte is taken as one.
    "cmd003-preambles30": answering(3, b"\xff" * 30),
    "cmd003-cutheader": answering(3, long_reply(3, b"")[:12]),
    # Doubled in the receive buffer, these two also end in the wrong address and the wrong checksum.
    "cmd003-cutaddress": answering(3, long_reply(3, b"")[:9]),
    "cmd003-nochecksum": answering(3, long_reply(3, b"")[:-1]),
    "cmd003-othercommand": answering(3, long_reply(12, MESSAGE)),
    "cmd006-polladdress": answering(6, long_reply(6, bytes([3]))),
    "cmd012-message": answering(12, long_reply(12, MESSAGE)),
    "cmd013-tagdescdate": date_reply(2024, 2, 29),
    "cmd013-date-2000-02-29": date_reply(2000, 2, 29),
    "cmd013-date-2023-02-29": date_reply(2023, 2, 29),
    "cmd013-date-2024-04-31": date_reply(2024, 4, 31, tag=""),
    "cmd013-date-2024-09-30": date_reply(2024, 9, 30),
    # The receive buffer keeps the last bytes that came: there, another reply.
    "cmd013-overflow": long_request(13) + long_reply(13, tag_desc_date(2024, 0, 0)) + padded(
        long_reply(13, tag_desc_date(2024, 13, 1)), RECEIVE_BUFFER),
    "cmd016-finalassembly": answering(16, long_reply(16, bytes([0x01, 0xE2, 0x40]))),
    "cmd017-message": answering(17, long_reply(17, MESSAGE)),
    "cmd018-tagdescdate": answering(18, long_reply(18, TAG_DESC_DATE, preambles=20)),
    "cmd018-halfbuffer": answering(18, padded(long_reply(18, tag_desc_date(2024, 11, 30)), 600)),
    "cmd019-finalassembly": answering(19, long_reply(19, bytes([0x01, 0xE2, 0x40]))),
    "cmd036-nocount": answering(36, countless_reply(36)),
    # A short reply that ends before the long byte count: only a decoder that reads no data decides.
    "cmd037-short-kept": long_request(37) + short_reply(37, b""),
    "cmd003-short-nodata": long_request(3) + short_reply(3, b""),
    "cmd042-short-unknown": long_request(42) + short_reply(42, b""),
    "cmd040-fixedcurrent-delimiter81": answering(40, long_reply(40, floats(12.0), delimiter=0x81)),
    "cmd045-trimzero": answering(45, long_reply(45, floats(4.0), status=0x10)),
    "cmd046-trimgain-nodata": answering(46, long_reply(46, b"")),
    "cmd144-sensor": answering(144, long_reply(144, device(1, bytes([1, 1]) + floats(0.0, 100.0, 1.0)
                                                           + bytes([3]) + floats(-200.0))), sub=1),
    "cmd144-inputcal": answering(144, long_reply(144, device(3, floats(0.0, 100.0))), sub=3),
    "cmd144-caldata-mv": answering(144, long_reply(144, device(4, bytes([0]) + floats(0.0, 50.0))), sub=4),
    "cmd144-caldata-ohm": answering(144, long_reply(144, device(4, bytes([1]) + floats(0.0, 100.0, 200.0,
                                                                                       400.0))), sub=4),
    "cmd144-caldata-noselector": answering(144, long_reply(144, device(4, b"")), sub=4),
    "cmd144-cjc": answering(144, long_reply(144, device(5, floats(25.0, 0.1))), sub=5),
    "cmd144-process": answering(144, long_reply(144, device(6, floats(1.0, 2.0, 3.0, 4.0, 5.0, 6.0))),
                                sub=6),
    "cmd144-alarm-status0": answering(144, long_reply(144, device(8, floats(21.75), status=0)), sub=8),
    "cmd144-direction": answering(144, long_reply(144, device(10, bytes([1]))), sub=10),
    "cmd144-markeronly": answering(144, long_reply(144, bytes([0xFE])), sub=8),
    # Short replies read in the long layout: the sub-command, or the data they announce, never came.
    "cmd144-short-nosubcommand": long_request(144, 8) + short_reply(144, bytes([0, 6])),
    "cmd144-short-nodata": long_request(144, flags=0) + short_reply(144, bytes([0, 5])),
    "cmd144-short-nosub": long_request(144, flags=0) + short_in_long_layout(144, 5, bytes([0xFE])),
    "cmd144-short-noselector": long_request(144, 4) + short_in_long_layout(144, 9, bytes([0xFE, 4])),
    "cmd144-short-cutshort": long_request(144, 8) + short_in_long_layout(144, 9, bytes([0xFE, 8])),
    "cmd145-write": answering(145, long_reply(145, bytes([0xFE, 9, 1])), sub=9),
    "cmd145-sensor": answering(145, long_reply(145, bytes([0xFE, 1, 1])), sub=1),
    "cmd145-nosub": long_request(145, flags=0) + long_reply(145, bytes([0xFE, 1, 0])),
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
    for name in os.listdir(path):
        if name not in files:
            os.remove(os.path.join(path, name))
    for name, data in files.items():
        with open(os.path.join(path, name), "wb") as out:
            out.write(data)


write("fuzz_hartreply", REPLIES)
write("fuzz_packedascii", FIELDS)
