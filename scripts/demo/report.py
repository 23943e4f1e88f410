#!/usr/bin/env python3
"""What a render holds: the WAV's length, peak and RMS, the sound left after the last note ends,
and, from the MIDI trace render wrote beside it, which voices played and how often.

usage: report.py FILE.wav FILE.midi [--dry DRY.wav] [--check]

--dry names a render of the same timeline with the delay and reverb sends at 0: the report
then says how much the delay and the reverb add to what rings on after the last note.
--check exits 1 (after the report) unless every voice played, every note ended, the audio is
neither silent nor clipped, and (with --dry) the delay and the reverb ring on.
"""
import math
import struct
import sys
from array import array

# Source channel of each voice as render's MIDI trace gives it (the default voice channels);
# drum notes by lane.
VOICES = [(1, "acid"), (2, "chords"), (3, "sub"), (5, "pad"), (6, "acid 2"), (10, "drums")]
DRUM_LANES = {36: "kick", 42: "hat", 46: "open hat", 37: "rim", 38: "snare", 45: "tom",
              51: "ride", 70: "shaker"}

SILENT_DB = -40.0  # an RMS below this over the whole render is silence to a listener
WET_DB = 3.0       # the least the delay and reverb must add to the tail after the last note
# The master's soft clipper leaves levels up to 0.8 alone and gives 0.952 for a full-scale input:
# a peak above that is a mix that would have clipped without it, and audibly flattened.
CLIP = 0.952


def db(x):
    return 20.0 * math.log10(x) if x > 0 else -math.inf


def read_float_wav(path):
    """(sample rate, channels, interleaved samples) of a 32-bit float WAV."""
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path}: not a WAV file")
    at, fmt, samples = 12, None, None
    while at + 8 <= len(data):
        cid, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        body = data[at + 8:at + 8 + size]
        if cid == b"fmt ":
            fmt = struct.unpack_from("<HHIIHH", body)
        elif cid == b"data":
            samples = array("f")
            samples.frombytes(body[:len(body) // 4 * 4])
        at += 8 + size + (size & 1)
    if fmt is None or samples is None or fmt[5] != 32 or fmt[0] not in (3, 0xFFFE):
        sys.exit(f"{path}: not a 32-bit float WAV")
    if sys.byteorder != "little":
        samples.byteswap()
    return fmt[2], fmt[1], samples


def read_midi_trace(path):
    """[(sample, status, data...)] from render's "sample<TAB>hex bytes" lines."""
    events = []
    for line in open(path):
        when, _, hexbytes = line.rstrip("\n").partition("\t")
        events.append((int(when), *[int(b, 16) for b in hexbytes.split()]))
    return events


def rms(samples, start=0, end=None):
    part = samples[start:end]
    return math.sqrt(sum(x * x for x in part) / len(part)) if part else 0.0


def tail_level(samples, channels, start_frame):
    return rms(samples, start_frame * channels)


def main(argv):
    check = "--check" in argv
    args = [a for a in argv if a != "--check"]
    dry_path = None
    if "--dry" in args:
        i = args.index("--dry")
        dry_path = args[i + 1] if i + 1 < len(args) else sys.exit(__doc__)
        del args[i:i + 2]
    if len(args) != 2:
        sys.exit(__doc__)
    wav_path, midi_path = args
    rate, channels, samples = read_float_wav(wav_path)
    events = read_midi_trace(midi_path)

    frames = len(samples) // channels
    peak = max((abs(x) for x in samples), default=0.0)
    clipped = sum(1 for x in samples if abs(x) > CLIP)
    level = rms(samples)

    # Notes by channel and drum lane; a note-on without its note-off is a hanging note.
    ons, sounding, hanging_at_end = {}, {}, 0
    drum_hits = {}
    last_note_end = 0
    for when, status, *data in events:
        kind, ch = status & 0xF0, (status & 0x0F) + 1
        if kind not in (0x80, 0x90) or len(data) < 2:
            continue
        key = (ch, data[0])
        if kind == 0x90 and data[1] > 0:
            ons[ch] = ons.get(ch, 0) + 1
            sounding[key] = sounding.get(key, 0) + 1
            if ch == 10:
                drum_hits[data[0]] = drum_hits.get(data[0], 0) + 1
        elif sounding.get(key, 0) > 0:
            sounding[key] -= 1
        last_note_end = max(last_note_end, when)
    hanging_at_end = sum(sounding.values())

    # Half a second after the last note has ended, the voices' releases have mostly faded.
    tail_start = last_note_end + rate // 2
    has_tail = tail_start < frames
    tail = tail_level(samples, channels, tail_start) if has_tail else 0.0
    dry_tail = tail_level(read_float_wav(dry_path)[2], channels, tail_start) if dry_path and has_tail else None

    print(f"{wav_path}: {frames / rate:.2f} s, {channels} channels, {rate} Hz, 32-bit float")
    print(f"  peak {peak:.3f} ({db(peak):.1f} dBFS), RMS {db(level):.1f} dBFS, "
          f"{clipped} samples above {CLIP} (the soft clipper's full-scale output)")
    if has_tail:
        wet = f"; without the delay and reverb {db(dry_tail):.1f} dBFS" if dry_tail is not None else ""
        print(f"  after the last note ends ({last_note_end / rate:.2f} s), from {tail_start / rate:.2f} s on: "
              f"{db(tail):.1f} dBFS RMS{wet}")
    print(f"{midi_path}: {len(events)} MIDI messages, "
          f"{sum(ons.values())} notes, {hanging_at_end} left sounding at the end")
    for ch, name in VOICES:
        detail = ""
        if ch == 10 and drum_hits:
            detail = " (" + ", ".join(f"{DRUM_LANES.get(n, n)} {c}"
                                      for n, c in sorted(drum_hits.items())) + ")"
        print(f"  channel {ch:2d} {name:7s} {ons.get(ch, 0):4d} notes{detail}")

    if not check:
        return 0
    faults = [f"no notes from the {name} (channel {ch})" for ch, name in VOICES if not ons.get(ch)]
    if hanging_at_end:
        faults.append(f"{hanging_at_end} notes never ended")
    if db(level) < SILENT_DB:
        faults.append(f"silent: RMS {db(level):.1f} dBFS")
    if clipped:
        faults.append(f"clipped: peak {peak:.4f}, {clipped} samples above {CLIP}")
    if dry_path and (not has_tail or db(tail) - db(dry_tail) < WET_DB):
        faults.append(f"the delay and reverb add less than {WET_DB} dB after the last note")
    for f in faults:
        print("FAULT: " + f, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
