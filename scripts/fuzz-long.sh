#!/usr/bin/env bash
# A long fuzzing run of one target, outside CI: JOBS processes share one corpus until together
# they have run EXECUTIONS inputs. Uses the fuzz build scripts/fuzz.sh makes (run that first) and
# seeds. Its corpus starts from the small seeds and the short runs' corpus entries below the
# input cap (TALVEK_FUZZ_MAX_LEN, default 16 KiB): large real states are replayed by the short
# runs, and mutating them costs a hundred times more per input. Prints the executions, their
# rate per process and the coverage; a crash fails the run and leaves its input under the
# build's fuzz/artifacts/.
# usage: scripts/fuzz-long.sh TARGET [EXECUTIONS] [JOBS]   (default 10000000, nproc / 2)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
name=${1:?usage: scripts/fuzz-long.sh TARGET [EXECUTIONS] [JOBS]}
total=${2:-10000000}
jobs=${3:-$(( $(nproc) / 2 ))}
dir=${TALVEK_FUZZ_DIR:-${TALVEK_SANITIZE_DIR:-$root/build-sanitize}/asan}
work=$dir/fuzz
bin=$work/fuzz_$name
[[ -x $bin && -d $work/seeds ]] || { echo "no fuzz build of $name: run scripts/fuzz.sh first" >&2; exit 2; }

if sym=$(command -v llvm-symbolizer-22 || command -v llvm-symbolizer); then
  export ASAN_SYMBOLIZER_PATH=$(readlink -f "$sym")
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

maxLen=${TALVEK_FUZZ_MAX_LEN:-16384}
corpus=$work/corpus-long/$name
logs=$work/long-$name
rm -rf "$logs"; mkdir -p "$corpus" "$logs" "$work/artifacts"
[[ -d $work/seeds/$name ]] && cp "$work/seeds/$name"/* "$corpus"/
[[ -d $work/corpus/$name ]] && find "$work/corpus/$name" -type f -size -"$maxLen"c -exec cp {} "$corpus"/ \;
inputs=("$corpus")
t0=$SECONDS
status=0
# Each job runs its share; every job reads what the others add to the shared corpus.
pids=()
for ((j = 0; j < jobs; j++)); do
  "$bin" -runs=$(( (total + jobs - 1) / jobs )) -print_final_stats=1 -rss_limit_mb=2048 -timeout=30 -max_len="$maxLen" \
    -detect_leaks=0 -reload=1 -artifact_prefix="$work/artifacts/$name-" "${inputs[@]}" \
    >"$logs/$j.log" 2>&1 & pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
seconds=$(( SECONDS - t0 ))
execs=$(cat "$logs"/*.log | sed -n 's/^stat::number_of_executed_units: *//p' | awk '{s += $1} END {print s + 0}')
cov=$(cat "$logs"/*.log | grep -o 'cov: [0-9]*' | awk '{if ($2 > m) m = $2} END {print m + 0}')
printf '%s: %d executions in %d s on %d jobs (%d per second per job), cov %d, corpus %d\n' \
  "$name" "$execs" "$seconds" "$jobs" $(( execs / (seconds > 0 ? seconds : 1) / jobs )) "$cov" \
  "$(ls "$corpus" | wc -l)"
if [[ $status -ne 0 ]]; then
  echo "$name: FAILED"
  grep -h -m1 -A16 "ERROR\|runtime error\|deadly signal" "$logs"/*.log | head -40
  ls "$work/artifacts/$name-"* 2>/dev/null | sed 's/^/  input: /'
fi
exit $status
