#!/usr/bin/env bash
# Proof that the tests hear the knob curves: each mutant below changes one knob-to-unit formula
# by one line; the script builds it in a scratch worktree of HEAD (the developer's tree is never
# touched, and uncommitted changes are not part of it), runs the suites that should notice, and
# prints whether the mutant was killed and by which test. Exits non-zero when a mutant survives
# (or cannot be applied because its original text moved: update the table below).
#
#   scripts/mutants.sh [NAME...]    run all mutants, or only the named ones
#
# TALVEK_JOBS (default 6) limits the build and test jobs; TALVEK_MUTANT_TESTS, a ctest -R regular
# expression, narrows the suites to the tests it names (to see whether those alone kill a mutant). ccache is used when CMake finds it;
# CCACHE_BASEDIR is set to the scratch folder so its objects hit the cache of other trees.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${TALVEK_JOBS:-6}
only=()
if [[ -n ${TALVEK_MUTANT_TESTS:-} ]]; then
  only=(-R "$TALVEK_MUTANT_TESTS")
fi

# name | file | exact original text (once in the file) | replacement | ctest labels (regex)
mutants=(
  "acid-cutoff-curve|sound/Acid303.h|60.0 * std::exp2(7.5 * std::min(c, 1.0))|60.0 * std::exp2(7.0 * std::min(c, 1.0))|sound|processor|player|host"
  "chord-cutoff-curve|sound/Dub.h|share * 60.0 * std::exp2(7.5 * c)|share * 60.0 * std::exp2(7.0 * c)|sound|processor|player|host"
  "chord-q-curve|sound/Dub.h|2.2 * std::exp2(3.0 * (clamp01(reso) - 0.35) / 0.65)|2.2 * std::exp2(2.0 * (clamp01(reso) - 0.35) / 0.65)|sound|processor|player|host"
  "delay-feedback-scale|sound/Delay.h|fb * (0.95 + 0.2 * clamp01(age))|fb * (0.85 + 0.2 * clamp01(age))|sound|processor|player|host"
  "delay-tone-curve|sound/Delay.h|500.0 * std::exp2(4.5 * tone)|500.0 * std::exp2(4.0 * tone)|sound|processor|player|host"
  "delay-lowcut-curve|sound/Delay.h|220.0 * std::exp2(4.0 * clamp01(low))|220.0 * std::exp2(3.5 * clamp01(low))|sound|processor|player|host"
  "delay-time-tempo|sound/Delay.cpp|beats[std::clamp(dly, 0, 6)] * 60.0 / tempo|beats[std::clamp(dly, 0, 6)] * 60.0 / 126.0|sound|processor|player|host"
  "reverb-decay-curve|sound/Reverb.h|1.2 * std::exp2(2.7 * clamp01(size))|1.2 * std::exp2(2.2 * clamp01(size))|sound|processor|player|host"
  "master-volume-curve|sound/Synth.cpp|setTarget(volume, p.volume);|setTarget(volume, p.volume * p.volume);|sound|processor|player|host"
  "acid-reso-field|sound/Synth.cpp|acid.reso = p.reso;|acid.reso = p.acid2Reso;|sound|processor|player|host"
  "kick-tune-curve|sound/Drums.h|40.0 + 25.0 * clamp01(tune)|40.0 + 20.0 * clamp01(tune)|sound|processor|player|host"
  "energy-cutoff-sign|processor/SoundSettings.cpp|+ 0.3 * up - 0.3 * down + filter)|+ 0.3 * up + 0.3 * down + filter)|processor|player|host"
)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/talvek-mutants.XXXXXX")
tree=$scratch/src
build=$tree/build # inside the tree, as in a developer's, so ccache finds the same relative paths
log=$scratch/log
cleanup() {
  git -C "$root" worktree remove --force "$tree" >/dev/null 2>&1 || true
  rm -rf "$scratch"
  git -C "$root" worktree prune >/dev/null 2>&1 || true
}
trap cleanup EXIT

git -C "$root" worktree add --detach --quiet "$tree" HEAD
export CCACHE_BASEDIR=$scratch

build_tree() {
  cmake -S "$tree" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >"$log" 2>&1 &&
    cmake --build "$build" -j "$jobs" >>"$log" 2>&1
}

# Replaces the one occurrence of the original text; fails when there is not exactly one.
apply() {
  MUT_FILE=$tree/$1 MUT_FROM=$2 MUT_TO=$3 python3 - <<'EOF'
import os, sys
path, old, new = os.environ["MUT_FILE"], os.environ["MUT_FROM"], os.environ["MUT_TO"]
text = open(path).read()
if text.count(old) != 1:
    sys.exit(f"{path}: the original text occurs {text.count(old)} times")
open(path, "w").write(text.replace(old, new))
EOF
}

echo "building HEAD in $tree ..."
if ! build_tree; then
  tail -30 "$log"
  echo "mutants: HEAD does not build" >&2
  exit 2
fi

selected=("$@")
rows=()
survivors=0
for entry in "${mutants[@]}"; do
  IFS='|' read -r name file from to labels <<<"$entry" # labels: the rest, '|' and all
  if ((${#selected[@]})) && [[ " ${selected[*]} " != *" $name "* ]]; then
    continue
  fi
  git -C "$tree" checkout --quiet -- .
  if ! apply "$file" "$from" "$to" 2>"$log"; then
    rows+=("$name|not applied|$(cat "$log")")
    survivors=$((survivors + 1))
    continue
  fi
  echo "mutant $name: building and testing ($labels) ..."
  if ! build_tree; then
    rows+=("$name|killed|the build")
    continue
  fi
  if (cd "$build" && ctest -j "$jobs" --timeout 600 -L "$labels" -LE 'soak|host-validate' "${only[@]}" --stop-on-failure \
        >"$log" 2>&1); then
    rows+=("$name|SURVIVED|-")
    survivors=$((survivors + 1))
  else
    # The first test to finish failing, from ctest's progress lines ("Test #12: Name ...***Failed").
    first=$(grep -m1 -E 'Test +#[0-9]+: .*\*\*\*' "$log" | sed -E 's/^.*Test +#[0-9]+: //; s/ \.+.*$//' || true)
    rows+=("$name|killed|${first:-see ctest output}")
  fi
done
git -C "$tree" checkout --quiet -- .

printf '\n%-22s %-12s %s\n' "mutant" "result" "first failing test"
printf '%-22s %-12s %s\n' "------" "------" "------------------"
for r in "${rows[@]}"; do
  IFS='|' read -r n res first <<<"$r"
  printf '%-22s %-12s %s\n' "$n" "$res" "$first"
done
if ((survivors > 0)); then
  echo "mutants: $survivors of ${#rows[@]} survived or could not be applied" >&2
  exit 1
fi
echo "mutants: all ${#rows[@]} killed"
