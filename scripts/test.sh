#!/usr/bin/env bash
# Runs every test: installs what is missing, builds (Release), runs CTest (unit tests and the
# host-level tests that drive talvek-host and the built plug-ins), then checks the LV2 bundle
# with Debian's LV2 tools and real hosts (lv2info, jalv under a dummy JACK server) and the
# standalone app on a dummy JACK server (under a virtual display).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TALVEK_BUILD_DIR:-$root/build}
jobs=${TALVEK_JOBS:-$(nproc)}

stage() {
  [[ -n ${stage_name:-} ]] && echo "--- $stage_name: $((SECONDS - stage_t0)) s"
  stage_name=$1 stage_t0=$SECONDS
  echo; echo "=== $1 ($(date +%T))"
}
t0=$SECONDS

stage "packages"
bash "$root/scripts/deps.sh"

stage "build"
bash "$root/scripts/build.sh"

stage "ctest"
(cd "$build" && ctest -j "$jobs" --output-on-failure --timeout 600 -LE probe)
# The page tests' stills, for review by eye (nothing compares their pixels).
if [[ -d $build/page-shots ]]; then
  echo "page stills in $build/page-shots:"
  (cd "$build/page-shots" && ls -1 -- *.png)
fi

# The same runs must give the same bytes while the code is being reshaped.
stage "golden outputs"
TALVEK_BUILD_DIR=$build bash "$root/scripts/golden.sh"

# The allocation probe's table goes into the log whole: every scene, rate and block size.
stage "allocation probe"
probe_log=$build/probe.log
if (cd "$build" && ctest -j "$jobs" -L probe -V --timeout 600 >"$probe_log" 2>&1); then
  printf '%-24s %8s %6s %12s %6s %6s\n' scene rate block allocations frees locks
  grep -E '^[0-9]+: [a-z].* [0-9]+ +[0-9]+ +[0-9]+ +[0-9]+$' "$probe_log" | sed 's/^[0-9]*: //'
  grep -E "tests passed" "$probe_log"
else
  grep -E "Failure|FAILED|allocations|pthread|operator new|malloc" "$probe_log" | head -60
  exit 1
fi

stage "LV2 bundle"
bash "$root/scripts/check-lv2.sh" "$build/talvek_artefacts/Release/LV2"

stage "standalone app on JACK"
bash "$root/scripts/check-jack.sh" "$build/talvek_artefacts/Release/Standalone/TALVEK"

# The gates. Run after the Release tests, not beside them: the soak and the validator time
# themselves. Each stage prints its own time. TALVEK_GATES=off stops here (a quick local run).
if [[ ${TALVEK_GATES:-on} == off ]]; then
  echo "--- $stage_name: $((SECONDS - stage_t0)) s"
  echo; echo "all stages passed in $((SECONDS - t0)) s (gates skipped: TALVEK_GATES=off)"
  exit 0
fi
stage "sanitizers (ASan+UBSan, TSan, RTSan)"
TALVEK_SANITIZE_DIR=${TALVEK_SANITIZE_DIR:-$root/build-sanitize} bash "$root/scripts/sanitize.sh"

stage "fuzzing (${TALVEK_FUZZ_SECONDS:-60} s per target)"
TALVEK_SANITIZE_DIR=${TALVEK_SANITIZE_DIR:-$root/build-sanitize} bash "$root/scripts/fuzz.sh" "${TALVEK_FUZZ_SECONDS:-60}"

stage "performance against perf/baseline.tsv"
TALVEK_BUILD_DIR=$build bash "$root/scripts/perf.sh"

echo "--- $stage_name: $((SECONDS - stage_t0)) s"
echo
echo "all stages passed in $((SECONDS - t0)) s"
