#!/usr/bin/env bash
# Runs every test: installs what is missing, builds (Release), runs CTest (unit tests and the
# host-level tests that drive talvek-host and the built plug-ins), then checks the LV2 bundle
# with Debian's LV2 tools and real hosts (lv2info, jalv under a dummy JACK server).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TALVEK_BUILD_DIR:-$root/build}
jobs=${TALVEK_JOBS:-$(nproc)}

stage() { echo; echo "=== $1 ($(date +%T))"; }
t0=$SECONDS

stage "packages"
bash "$root/scripts/deps.sh"

stage "build"
bash "$root/scripts/build.sh"

stage "ctest"
(cd "$build" && ctest -j "$jobs" --output-on-failure --timeout 600)

stage "LV2 bundle"
bash "$root/scripts/check-lv2.sh" "$build/talvek_artefacts/Release/LV2"

echo
echo "all stages passed in $((SECONDS - t0)) s"
