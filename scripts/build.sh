#!/usr/bin/env bash
# Configures and builds TALVEK (Release) into build/ (or $TALVEK_BUILD_DIR). JUCE is fetched into
# a cache folder the first time (scripts/fetch-juce.sh); later builds reuse it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TALVEK_BUILD_DIR:-$root/build}
jobs=${TALVEK_JOBS:-$(nproc)}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$build" -j "$jobs"
