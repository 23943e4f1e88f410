#!/usr/bin/env python3
"""Turns render's MIDI trace ("sample<TAB>hex bytes" lines) into a Standard MIDI File that a DAW
opens: one track, the render's tempo, every channel message at its sample time.

usage: trace_to_smf.py TRACE OUT.mid SAMPLE_RATE BPM
"""
import struct
import sys

TICKS_PER_QUARTER = 960


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    trace, out, rate, bpm = argv[0], argv[1], float(argv[2]), float(argv[3])
    ticks_per_sample = bpm / 60.0 * TICKS_PER_QUARTER / rate
    track = bytearray(vlq(0) + b"\xff\x51\x03" + struct.pack(">I", round(60e6 / bpm))[1:])
    last = 0
    for line in open(trace):
        when, _, hexbytes = line.rstrip("\n").partition("\t")
        data = bytes(int(b, 16) for b in hexbytes.split())
        if not data or data[0] >= 0xF0:  # clock and other system messages have no place here
            continue
        tick = round(int(when) * ticks_per_sample)
        track += vlq(max(0, tick - last)) + data
        last = max(last, tick)
    track += vlq(0) + b"\xff\x2f\x00"
    with open(out, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, TICKS_PER_QUARTER))
        f.write(b"MTrk" + struct.pack(">I", len(track)) + track)


if __name__ == "__main__":
    main(sys.argv[1:])
