#!/usr/bin/env bash
# Byte-for-byte check of what the instrument gives: renders (audio and MIDI out), state and
# project round trips, parameters, patterns and latents of a fixed set of runs, hashed and
# compared with tests/fixtures/golden/outputs.sha256. For work that must not change a note or a
# sample; `--record` writes the hashes anew (after a change that is meant to be heard).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TALVEK_BUILD_DIR:-$root/build}
host=$build/talvek-host
fixtures=$root/tests/fixtures/golden
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

for script in "$fixtures"/*.json; do
  name=$(basename "$script" .json)
  "$host" render --script "$script" --seconds 10 --block 256 --out "$out/$name.wav" \
    --midi-out "$out/$name.midi" >/dev/null
done
"$host" render --seed 5 --seconds 4 --block 100 --standalone --out "$out/standalone.wav" \
  --midi-out "$out/standalone.midi" >/dev/null
"$host" state load "$fixtures/state.chunk" --save "$out/state.chunk" >/dev/null
"$host" project save "$out/project.talvek" --state "$fixtures/state.chunk" >/dev/null
"$host" project load "$out/project.talvek" --save "$out/project-reloaded.talvek" >/dev/null
"$host" params >"$out/params.tsv"
"$host" latents --seed 2024 >"$out/latents.json"
"$host" pattern --seed 2024 --knobs '{"algo":2,"scale":3,"steps":24,"density":0.8}' \
  --overrides '{"acid":[1,-1,0,1,0,0,0,0,0,0,0,0,0,0,0,0,1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,-1]}' >"$out/pattern.json"

(cd "$out" && sha256sum -- * | sort -k2) >"$out/.hashes"
if [[ ${1:-} == --record ]]; then
  cp "$out/.hashes" "$fixtures/outputs.sha256"
  echo "golden outputs recorded ($(wc -l <"$fixtures/outputs.sha256") files)"
  exit 0
fi
if diff -u "$fixtures/outputs.sha256" "$out/.hashes"; then
  echo "golden outputs: $(wc -l <"$out/.hashes") files unchanged"
else
  echo "golden outputs differ (lines above: - recorded, + now)" >&2
  exit 1
fi
