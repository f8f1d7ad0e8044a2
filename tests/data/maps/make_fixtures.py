#!/usr/bin/env python3
"""Writes the map file fixtures of the maps tests into this folder.

The bytes come straight from the file layouts with struct; nothing here calls the program.
Run it from anywhere: python3 tests/data/maps/make_fixtures.py

full_map.zfd (45928 bytes, the map image):
  author "ИВАНОВ", vehicle "ВАЗ", note "Тестовая карта", engine volume "1600" (code page
  1251, each followed by a NUL and filled with spaces), magic "ZTFD006", empty password (NUL at
  205, zeros to 719); slots 0..67 position k hold ((7 * slot + 3 * k) % 120) * 0.5; slot 100
  position 5 holds -1.25 and slot 208 position 26 holds 0.001 (reserved slots); the other
  reserved values are 0; parameter byte i is (37 * i + 11) & 0xFF.

free_edition.z5u (6576 bytes): format 4, ignored word 12345, start curve 1.0 + 0.5 * k,
  idle curve 10.0 + 0.25 * k (21 points each), load curve s point k = s + 0.5 * k (25 points).

kvrn.kvz (304 bytes): load curve n (1..16) byte k = 20 + 2 * k + n; start curve byte
  k = 10 + k; bytes 272..287 are 0xEE (not read); idle curve byte k = 30 - k.
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def text_field(text, width):
    raw = text.encode("cp1251") + b"\0"
    assert len(raw) <= width
    return raw + b" " * (width - len(raw))


def full_map():
    header = bytearray(720)
    header[0:31] = text_field("ИВАНОВ", 31)
    header[31:47] = text_field("ВАЗ", 16)
    header[47:193] = text_field("Тестовая карта", 146)
    header[193:198] = text_field("1600", 5)
    header[198:205] = b"ZTFD006"
    header[205] = 0
    values = [[0.0] * 27 for _ in range(209)]
    for slot in range(68):
        for k in range(27):
            values[slot][k] = ((7 * slot + 3 * k) % 120) * 0.5
    values[100][5] = -1.25
    values[208][26] = 0.001
    curves = b"".join(struct.pack("<27d", *slot) for slot in values)
    params = bytes((37 * i + 11) & 0xFF for i in range(64))
    data = bytes(header) + curves + params
    assert len(data) == 45928
    return data


def free_edition():
    data = struct.pack("<ii", 4, 12345)
    data += struct.pack("<21f", *[1.0 + 0.5 * k for k in range(21)])
    data += struct.pack("<21f", *[10.0 + 0.25 * k for k in range(21)])
    for s in range(64):
        data += struct.pack("<25f", *[s + 0.5 * k for k in range(25)])
    assert len(data) == 6576
    return data


def kvrn():
    data = bytearray()
    for n in range(1, 17):
        data += bytes(20 + 2 * k + n for k in range(16))
    data += bytes(10 + k for k in range(16))
    data += b"\xee" * 16
    data += bytes(30 - k for k in range(16))
    assert len(data) == 304
    return bytes(data)


def main():
    for name, data in (("full_map.zfd", full_map()), ("free_edition.z5u", free_edition()), ("kvrn.kvz", kvrn())):
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
