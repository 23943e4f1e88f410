#!/usr/bin/env bash
# The sanitizer gates, with clang 22 (scripts/deps.sh installs it), Debug builds of the
# libraries and tests only, the three builds in parallel:
#   asan   AddressSanitizer + UndefinedBehaviorSanitizer: every unit, processor and host test
#          (the build also carries libFuzzer's coverage, so scripts/fuzz.sh runs from it)
#   tsan   ThreadSanitizer: the concurrency scene (tests/concurrency)
#   rtsan  RealtimeSanitizer: the allocation probe's scenes with the block marked non-blocking
# usage: scripts/sanitize.sh [asan|tsan|rtsan ...]   (default: all three)
# Build folders under $TALVEK_SANITIZE_DIR (default build-sanitize/). Prints each stage's time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${TALVEK_SANITIZE_DIR:-$root/build-sanitize}
jobs=${TALVEK_JOBS:-$(nproc)}
kinds=("$@")
[[ ${#kinds[@]} -gt 0 ]] || kinds=(asan tsan rtsan)
mkdir -p "$out"

declare -A flags=(
  [asan]="address,undefined,fuzzer-no-link"
  [tsan]="thread"
  [rtsan]="realtime"
)
declare -A targets=(
  [asan]="all"
  [tsan]="talvek_concurrency_tests"
  [rtsan]="talvek_probe_tests"
)

build() {
  local kind=$1 dir=$out/$1 t0=$SECONDS
  local extra=()
  [[ $kind == asan ]] && extra+=(-DTALVEK_FUZZ=ON)
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang-22 -DCMAKE_CXX_COMPILER=clang++-22 \
    -DTALVEK_SANITIZE="${flags[$kind]}" -DTALVEK_BENCH=OFF "${extra[@]}" >"$dir.configure.log" 2>&1
  # The parallel builds share the machine's cores.
  cmake --build "$dir" -j "$(( (jobs + ${#kinds[@]} - 1) / ${#kinds[@]} ))" --target ${targets[$kind]} -- -k 0 >"$dir.build.log" 2>&1
  echo "$kind: built in $((SECONDS - t0)) s"
}

# Build all kinds at once, past errors; a failed build shows its errors and fails the run, and
# the tests that did build still run.
pids=()
for k in "${kinds[@]}"; do
  mkdir -p "$out/$k"
  build "$k" & pids+=($!)
done
status=0
built=()
for i in "${!pids[@]}"; do
  built+=("${kinds[$i]}")
  if ! wait "${pids[$i]}"; then
    echo "${kinds[$i]}: BUILD FAILED"
    grep -E "error:|FAILED:" "$out/${kinds[$i]}.build.log" | head -20 || tail -30 "$out/${kinds[$i]}.configure.log"
    status=1
  fi
done

# Stacks with names: the runtime wants the symbolizer's real path (not Debian's symlink).
if sym=$(command -v llvm-symbolizer-22 || command -v llvm-symbolizer); then
  export ASAN_SYMBOLIZER_PATH=$(readlink -f "$sym")
  export TSAN_SYMBOLIZER_PATH=$ASAN_SYMBOLIZER_PATH UBSAN_SYMBOLIZER_PATH=$ASAN_SYMBOLIZER_PATH
  export RTSAN_SYMBOLIZER_PATH=$ASAN_SYMBOLIZER_PATH
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/sanitize-lsan.supp:print_suppressions=0}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/sanitize-tsan.supp}
export RTSAN_OPTIONS=${RTSAN_OPTIONS:-halt_on_error=1:print_stats_on_exit=1:suppressions=$root/scripts/sanitize-rtsan.supp}

for k in "${built[@]}"; do
  t0=$SECONDS
  case $k in
    asan)  sel=(-LE "soak|validate|webview") ;; # the hour-long soak, the bundle validation and the real web views run in the Release stage
    tsan)  sel=(-L concurrency) ;;
    rtsan) sel=(-L probe) ;;
  esac
  echo "=== $k tests"
  if (cd "$out/$k" && ctest -j "$jobs" --output-on-failure --timeout 1200 "${sel[@]}"); then
    echo "$k: clean in $((SECONDS - t0)) s"
  else
    echo "$k: FAILED after $((SECONDS - t0)) s"; status=1
  fi
done
exit $status
