#!/usr/bin/env python3
"""Writes the log and oscillogram fixtures of the monitor tests, byte by byte from the file
layouts (run it from anywhere; the files land beside this script).

A log (.zfl) is the 7 characters "ZTFL008", a calibration flag byte, the 45144-byte curve array
when the flag is set, then 104-byte telemetry records, little-endian:
  0 f32 engine speed      4 4 reserved   8 f32 load point     12 f32 coolant temperature
 16 f32 pressure         20 f32 accel   24 f32 supply volts   28 f32 vehicle speed
 32 f32 advance angle    36 f32 MAP V   40 f32 coolant V      44 f32 period code
 48 4 reserved           52 f32 debug   56 f32 knock overlay  60 f32 knock level
 64 8 reserved           72 u8 flags  73 u8 errors  74 u8 charge  75 u8 mode
 76 4 reserved           80 f64 OLE date  88 i32 label count  92 i32 spare 8  96 i32 spare 9
100 4 reserved
An oscillogram (.zfo) is "ZTFL008" followed by 2-byte samples: a reserved 0, then the sample.

Record i of the generated logs is recognisable in every charted channel:
  engine speed 100 * (i + 1), advance angle i + 1, load point 1 + i / 16 (i < 256),
  error byte i & 0xFF, label count i // 10, timestamp 45000 + i / 86400 (one second apart).
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
MAGIC = b"ZTFL008"


def record(i):
    return struct.pack(
        "<f4xffffffffff4xfff8xBBBB4xdiii4x",
        100.0 * (i + 1),      # engine speed
        1.0 + (i % 256) / 16.0,  # load point
        20.0,                 # coolant temperature
        96.0,                 # manifold pressure
        0.0,                  # acceleration
        13.5,                 # supply voltage
        0.0,                  # vehicle speed
        float(i + 1),         # advance angle
        4.0,                  # MAP sensor voltage
        2.5,                  # coolant sensor voltage
        10_000_000 / (100.0 * (i + 1)),  # period code
        float(i),             # debug word
        0.0,                  # knock overlay
        0.0,                  # knock level
        0x08,                 # flag byte
        i & 0xFF,             # error byte
        10,                   # charge value
        3,                    # mode byte
        45000.0 + i / 86400.0,  # timestamp
        i // 10,              # label count
        0,                    # spare byte 8
        0,                    # spare byte 9
    )


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    assert len(record(0)) == 104
    # 7 + 1 + 3 × 104 = 320 bytes.
    write("three_records.zfl", MAGIC + b"\x00" + b"".join(record(i) for i in range(3)))
    # 7 + 1 + 250 bytes: two whole records and 42 bytes of a third.
    write("partial_record.zfl", MAGIC + b"\x00" + record(0) + record(1) + record(2)[:42])
    # The flag promises a calibration set but only 1000 bytes follow.
    write("short_calibration.zfl", MAGIC + b"\x01" + bytes(1000))
    # Six characters of the magic match, the seventh does not.
    write("wrong_magic.zfl", b"ZTFL007" + b"\x00" + record(0))
    # The magic and nothing else.
    write("magic_only.zfl", MAGIC)
    # 100 records for seeking and paused rebuilds.
    write("hundred_records.zfl", MAGIC + b"\x00" + b"".join(record(i) for i in range(100)))
    # Ten samples 0x01, 0x02, ..., 0x0A: 7 + 20 = 27 bytes; the reserved bytes of the last two
    # samples are not 0, which readers ignore.
    samples = b"".join(bytes([0, s]) for s in range(1, 9)) + bytes([0x55, 9, 0xAA, 10])
    write("ten_samples.zfo", MAGIC + samples)


if __name__ == "__main__":
    main()
