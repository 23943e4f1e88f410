#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds TALVEK and renders a demo: 16 bars of the instrument
# playing on its own clock, written to a WAV file.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TALVEK_BUILD_DIR:-$root/build}
bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh"
out=${1:-$root/out/talvek-demo.wav}
mkdir -p "$(dirname "$out")"
# 16 bars at 126 BPM.
"$build/talvek-host" render --out "$out" --seconds 30.48 --sr 48000
echo "Demo written to $out"
if [[ -n "${DISPLAY:-}" ]]; then
  echo "The standalone app: $build/talvek_artefacts/Release/Standalone/TALVEK"
fi
