#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds TALVEK and renders a demo of what it does: 30 seconds
# from a fixed seed with every section playing, through a short arrangement of the performance
# moves (scripts/demo/render.sh tells them bar by bar). Writes the WAV and the MIDI the
# instrument sent beside it, and prints what is in them.
#
# usage: demo.sh [OUT.wav]   (default out/talvek-demo.wav)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TALVEK_BUILD_DIR:-$root/build}
bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh"
out=${1:-$root/out/talvek-demo.wav}
bash "$root/scripts/demo/render.sh" "$build/talvek-host" "$out"
echo
echo "The plug-ins: $build/talvek_artefacts/Release/VST3/TALVEK.vst3 and LV2/TALVEK.lv2 (README.md"
echo "says how to install them); the standalone app: $build/talvek_artefacts/Release/Standalone/TALVEK"
