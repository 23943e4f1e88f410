#!/usr/bin/env bash
# Null test of this build against another: renders the golden scripts and a scene with every
# section on (tests/fixtures/null, ending on a stop so that the tails die away) with both
# talvek-host binaries at the same block sizes, and prints what is left when one render is taken
# from the other (talvek-host compare). For a change meant to be inaudible: a cheaper curve, a
# float path, silence that costs nothing. Fails when a residual peak is above MAX_DB (default
# -80 dB relative to the reference's peak), or when this build's default render is not the same
# at blocks of 100 and of 16.
# usage: scripts/null-test.sh REFERENCE_HOST [MAX_DB]   (this build: $TALVEK_BUILD_DIR, default build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TALVEK_BUILD_DIR:-$root/build}
reference=${1:?usage: scripts/null-test.sh REFERENCE_HOST [MAX_DB]}
limit=${2:--80}
host=$build/talvek-host
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

renders() { # HOST DIR
  local h=$1 dir=$2
  mkdir -p "$dir"
  for script in "$root"/tests/fixtures/golden/*.json; do
    "$h" render --script "$script" --seconds 10 --block 256 --out "$dir/$(basename "$script" .json).wav" >/dev/null
  done
  for block in 128 16; do
    "$h" render --script "$root/tests/fixtures/null/everything.json" --seconds 12 --block $block \
      --out "$dir/everything-$block.wav" >/dev/null
  done
  for block in 100 16; do
    "$h" render --seed 5 --seconds 8 --block $block --out "$dir/playing-$block.wav" >/dev/null
  done
}
renders "$reference" "$out/reference"
renders "$host" "$out/now"

status=0
for file in "$out"/reference/*.wav; do
  name=$(basename "$file" .wav)
  line=$("$host" compare "$file" "$out/now/$name.wav" --max-db "$limit" 2>&1) || status=1
  printf '%-16s %s\n' "$name" "${line//$'\n'/; }"
done
if [[ $("$host" compare "$out/now/playing-100.wav" "$out/now/playing-16.wav" 2>&1) == identical ]]; then
  echo "this build: the default render is the same at blocks of 100 and 16"
else
  echo "this build: the default render differs between blocks of 100 and 16"
  status=1
fi
exit $status
