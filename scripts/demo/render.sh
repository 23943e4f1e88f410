#!/usr/bin/env bash
# Renders the demo: scripts/demo/arrangement.json, 16 bars at 126 BPM from a fixed seed with every
# section on (both acid lines, chords, pad, sub, drums, delay and reverb). Bar 3 mutates the
# pattern; a regenerate pressed in bar 4 lands on the bar line of bar 5, after a fill; bar 7
# mutates again; the second half of bar 8 throws the lines into the delay (the echo pad); a
# recall of the opening pattern's slot pressed in bar 11 lands on bar 12 and morphs back over two
# bars; a fill leads into bar 15, and the last bar is the transport stopped, the echoes and the
# reverb ringing out.
#
# Writes OUT.wav, the MIDI it sent beside it (OUT.mid, a Standard MIDI File, and OUT.midi.txt,
# render's own trace, "sample<TAB>hex bytes") and prints what is in them. The same timeline is
# rendered once more without the delay and reverb sends, to measure what they add after the last
# note. --check exits 1 unless every voice played, every note ended, the audio is neither silent
# nor clipped and the delay and reverb ring on.
#
# usage: render.sh TALVEK_HOST OUT.wav [--check]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
host=${1:?usage: render.sh TALVEK_HOST OUT.wav [--check]}
out=${2:?usage: render.sh TALVEK_HOST OUT.wav [--check]}
check=${3:-}
base=${out%.wav}
mkdir -p "$(dirname "$out")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

rate=48000 bpm=126 seconds=30.476 # 16 bars
"$host" render --script "$here/arrangement.json" --seconds $seconds --sr $rate \
  --out "$out" --midi-out "$base.midi.txt" >/dev/null
python3 "$here/trace_to_smf.py" "$base.midi.txt" "$base.mid" $rate $bpm

python3 - "$here/arrangement.json" "$tmp/dry.json" <<'PY'
import json, sys
script = json.load(open(sys.argv[1]))
for send in ("acidSend", "dubSend", "verb", "beatSend", "beatHatSend", "lineSend"):
    script["events"].append({"sample": 0, "param": send, "value": 0})
json.dump(script, open(sys.argv[2], "w"))
PY
"$host" render --script "$tmp/dry.json" --seconds $seconds --sr $rate --out "$tmp/dry.wav" >/dev/null

python3 "$here/report.py" "$out" "$base.midi.txt" --dry "$tmp/dry.wav" $check
echo "$base.mid: the same MIDI as a Standard MIDI File at $bpm BPM"
