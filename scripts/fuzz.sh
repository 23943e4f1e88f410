#!/usr/bin/env bash
# Runs every libFuzzer target (fuzz/*Fuzz.cpp) for a bounded time, all at once, after replaying
# its regression inputs (fuzz/regressions/<target>/) and the real states talvek_fuzz_seeds
# writes. The fuzzing itself starts from that program's small seeds, whose mutants run a hundred
# times faster than a real state's. Prints each target's executions; a crash fails the run and
# leaves the input under the build's fuzz/artifacts/ (add it to fuzz/regressions/<target>/ with
# the fix).
# usage: scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 60)
# Build: $TALVEK_FUZZ_DIR (default build-sanitize/asan, the AddressSanitizer build of
# scripts/sanitize.sh, which carries the fuzzing coverage); configured and built here if needed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
dir=${TALVEK_FUZZ_DIR:-${TALVEK_SANITIZE_DIR:-$root/build-sanitize}/asan}
jobs=${TALVEK_JOBS:-$(nproc)}
t0=$SECONDS

if [[ ! -f $dir/CMakeCache.txt ]]; then
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang-22 -DCMAKE_CXX_COMPILER=clang++-22 \
    -DTALVEK_SANITIZE=address,undefined,fuzzer-no-link -DTALVEK_FUZZ=ON -DTALVEK_BENCH=OFF >/dev/null
fi
targets=()
for src in "$root"/fuzz/*Fuzz.cpp; do
  name=$(basename "$src" Fuzz.cpp | tr '[:upper:]' '[:lower:]')
  targets+=("$name")
done
cmake --build "$dir" -j "$jobs" --target talvek_fuzz_seeds "${targets[@]/#/fuzz_}" >"$dir/fuzz-build.log" 2>&1 ||
  { tail -30 "$dir/fuzz-build.log"; exit 1; }

work=$dir/fuzz
# Stacks with names: the runtime wants the symbolizer's real path (not Debian's symlink).
if sym=$(command -v llvm-symbolizer-22 || command -v llvm-symbolizer); then
  export ASAN_SYMBOLIZER_PATH=$(readlink -f "$sym")
  export TSAN_SYMBOLIZER_PATH=$ASAN_SYMBOLIZER_PATH UBSAN_SYMBOLIZER_PATH=$ASAN_SYMBOLIZER_PATH
  export RTSAN_SYMBOLIZER_PATH=$ASAN_SYMBOLIZER_PATH
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
rm -rf "$work/seeds"
"$work/talvek_fuzz_seeds" "$work/seeds" >/dev/null
mkdir -p "$work/artifacts"

run() {
  local name=$1 bin=$work/fuzz_$1 corpus=$work/corpus/$1 log=$work/$1.log
  mkdir -p "$corpus"
  rm -f "$log" "$log.regressions"
  local inputs=("$corpus")
  [[ -d $work/seeds/$name ]] && inputs+=("$work/seeds/$name")
  local replay
  shopt -s nullglob
  replay=("$root/fuzz/regressions/$name"/* "$work/seeds/real/$name"/*)
  shopt -u nullglob
  if [[ ${#replay[@]} -gt 0 ]]; then
    "$bin" "${replay[@]}" >"$log" 2>&1 || { echo "$name: a regression input or real state fails" >>"$log"; return 1; }
  fi
  # One process per target; rss and input caps keep eight of them inside the machine. Leaks are
  # not looked for (ASAN_OPTIONS), so libFuzzer's rerun of each new input to count its
  # allocations is left out too.
  "$bin" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 -timeout=30 -detect_leaks=0 \
    -artifact_prefix="$work/artifacts/$name-" "${inputs[@]}" >"$log" 2>&1
}

pids=()
for name in "${targets[@]}"; do
  run "$name" & pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  name=${targets[$i]}
  if wait "${pids[$i]}"; then
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name.log" | tail -1)
    cov=$(grep -o 'cov: [0-9]*' "$work/$name.log" | tail -1)
    printf '%-10s %10s executions in %s s, %s, corpus %s\n' "$name" "${execs:-?}" "$seconds" "${cov:-cov: ?}" \
      "$(ls "$work/corpus/$name" | wc -l)"
  else
    echo "$name: FAILED"; grep -m1 -A16 "ERROR\|runtime error\|deadly signal" "$work/$name.log" || tail -30 "$work/$name.log"
    ls "$work/artifacts/$name-"* 2>/dev/null | sed 's/^/  input: /'
    status=1
  fi
done
echo "fuzzing done in $((SECONDS - t0)) s"
exit $status
