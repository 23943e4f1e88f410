#!/usr/bin/env bash
# Performance gate: the three scenes (stopped, default playing, everything on) at 48 kHz in
# blocks of 128. For each: instructions per second of audio under callgrind (repeatable on a
# busy machine), and natively the real-time factor and the worst block's share of its deadline
# (thread CPU time), at 128 samples and at 16.
# Fails when a scene's instructions per second of audio exceed perf/baseline.tsv by more than
# 10%. With --update, writes the figures measured now into perf/baseline.tsv with the commit.
# usage: scripts/perf.sh [--update]   (build: $TALVEK_BUILD_DIR, default build/, Release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TALVEK_BUILD_DIR:-$root/build}
baseline=$root/perf/baseline.tsv
update=0
[[ ${1:-} == --update ]] && update=1
tolerance=1.10
seconds=3 # of audio under callgrind, after a second of warm-up that is not counted

cmake --build "$build" -j "${TALVEK_JOBS:-$(nproc)}" --target talvek_perf_scenes >/dev/null 2>&1
bin=$build/talvek_perf_scenes
commit=$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)
[[ -z $(git -C "$root" status --porcelain 2>/dev/null) ]] || commit="$commit+changes"

declare -A measured
status=0
printf '%-11s %16s %16s %7s %12s %11s %11s\n' scene "Ir/s audio" baseline change "RT factor" "worst @128" "worst @16"
for scene in stopped playing everything; do
  out=$(mktemp)
  valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=/dev/null "$bin" "$scene" "$seconds" 2>"$out" >/dev/null
  ir=$(sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' "$out" | tail -1)
  rm -f "$out"
  [[ -n $ir ]] || { echo "$scene: callgrind gave no count"; exit 1; }
  per=$((ir / seconds))
  measured[$scene]=$per
  native=$("$bin" "$scene" 10)
  rt=$(sed -n 's/.*realtime factor \([0-9.]*\).*/\1/p' <<<"$native")
  worst=$(sed -n 's/.*worst block \([0-9.]*%\).*/\1/p' <<<"$native")
  worst16=$(sed -n 's/.*worst block \([0-9.]*%\).*/\1/p' <<<"$("$bin" "$scene" 10 16)")
  base=$(awk -F'\t' -v s="$scene" '$1 == s { print $2 }' "$baseline" 2>/dev/null || true)
  change="-"
  if [[ -n $base ]]; then
    change=$(awk -v a="$per" -v b="$base" 'BEGIN { printf "%+.1f%%", 100 * (a - b) / b }')
    if [[ $update -eq 0 ]] && awk -v a="$per" -v b="$base" -v t="$tolerance" 'BEGIN { exit !(a > b * t) }'; then
      status=1
      change="$change WORSE"
    fi
  fi
  printf '%-11s %16s %16s %7s %12s %11s %11s\n' "$scene" "$per" "${base:--}" "$change" "$rt" "$worst" "$worst16"
done

if [[ $update -eq 1 ]]; then
  {
    printf '# scene\tinstructions per second of audio (callgrind, 48 kHz, blocks of 128)\tcommit\n'
    for scene in stopped playing everything; do printf '%s\t%s\t%s\n' "$scene" "${measured[$scene]}" "$commit"; done
  } >"$baseline"
  echo "wrote $baseline ($commit)"
elif [[ $status -ne 0 ]]; then
  echo "instructions per second of audio rose by more than 10% against $baseline"
fi
exit $status
