#!/usr/bin/env bash
# Runs a test that needs a display under a virtual X server (xvfb-run -a). Without xvfb-run the
# test is skipped (exit code 77, which ctest counts as skipped), except under CI=true, where a
# skip would hide that the check never ran, so it fails.
# usage: scripts/with-display.sh PROGRAM [ARGS...]
set -euo pipefail
if ! command -v xvfb-run >/dev/null; then
  echo "SKIP: xvfb-run is not installed (scripts/deps.sh installs xvfb and xauth)"
  if [[ ${CI:-} == true ]]; then
    echo "FAIL: CI=true, and a display test that did not run is no pass"
    exit 1
  fi
  exit 77
fi
# -a takes the first display number from -n on without a lock file, and two tests that start at
# once may both take it (the second server then fails to start): each starts its search at a
# number of its own (-n before -a, which reads it).
exec xvfb-run -n $((100 + $$ % 800)) -a -s "-screen 0 1280x1024x24" "$@"
