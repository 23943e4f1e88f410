#!/usr/bin/env bash
# The built standalone app under a virtual display, in a HOME of its own: a second launch hands
# its files (a relative path and a file:// URI) to the running app and exits 0, and the running
# app imports them in order; a launch with no files only brings the window forward; too many
# files are refused whole; SIGTERM ends the app with exit code 0 after its last save; a socket
# left by an app that was killed is replaced by the next launch, which opens the file on its own
# command line, and SIGINT ends that one too; of two launches at the same moment one runs.
# usage: standalone-launch.sh APP   (run by scripts/with-display.sh)
set -euo pipefail
app=$1
home=$(mktemp -d /tmp/talvek-launch.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
  rm -rf "$home"
}
trap cleanup EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$home/run
unset XDG_MUSIC_DIR
mkdir -m 0700 "$XDG_RUNTIME_DIR"
lib=$home/Music/TALVEK
socket=$XDG_RUNTIME_DIR/talvek/instance
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Waits up to 30 s for a test to hold.
waitFor() {
  for _ in $(seq 1 300); do
    if eval "$1"; then return 0; fi
    sleep 0.1
  done
  return 1
}
# Whether the app whose pid is $1 still runs.
running() { kill -0 "$1" 2>/dev/null; }
# A launch that must hand over and end: its exit code, or 124 when it did not end in 20 s.
launch() { (cd "$home/elsewhere" && timeout 20 "$app" "$@" >>"$home/second.log" 2>&1) && echo 0 || echo $?; }

mkdir "$home/elsewhere"
"$app" >"$home/first.log" 2>&1 &
first=$!
pids+=("$first")
waitFor "[[ -S $socket ]]" || { echo "FAIL: no socket at $socket"; cat "$home/first.log"; exit 1; }
[[ $(stat -c %a "$XDG_RUNTIME_DIR/talvek") == 700 ]] || fail "the socket's folder is not 0700"
[[ $(stat -c %a "$socket") == 600 ]] || fail "the socket is not 0600"
waitFor "[[ -f '$lib/Untitled.talvek' ]]" || fail "the first launch made no Untitled project"

# Two project files outside the library, one named with a space.
cp "$lib/Untitled.talvek" "$home/elsewhere/Song.talvek"
cp "$lib/Untitled.talvek" "$home/elsewhere/Take two.talvek"
code=$(launch Song.talvek "file://$home/elsewhere/Take%20two.talvek")
[[ $code == 0 ]] || fail "a second launch with two files exited $code"
waitFor "[[ -f '$lib/Song.talvek' && -f '$lib/Take two.talvek' ]]" || fail "the running app did not import both files"
running "$first" || fail "the first app ended"

code=$(launch)
[[ $code == 0 ]] || fail "a second launch without files exited $code"
many=()
for i in $(seq 1 65); do many+=("f$i.talvek"); done
code=$(launch "${many[@]}")
[[ $code == 1 ]] || fail "65 files: exit $code, not 1 (refused whole)"
grep -q "did not take these files" "$home/second.log" || fail "65 files: no message"
running "$first" || fail "the first app ended after the launches"

# The file imported last is the open project: removed now, the last save writes it again.
sleep 1
rm -f "$lib/Take two.talvek"
kill -TERM "$first"
code=0
timeout 30 tail --pid="$first" -f /dev/null || fail "SIGTERM: the app did not end in 30 s"
wait "$first" || code=$?
[[ $code == 0 ]] || fail "SIGTERM: exit code $code"
[[ -f "$lib/Take two.talvek" ]] || fail "SIGTERM: no last save of the open project"
grep -q 'filterState' "$XDG_CONFIG_HOME/TALVEK.settings" 2>/dev/null || fail "SIGTERM: the app's state was not saved"
[[ ! -e $socket ]] || fail "the socket stayed after the app ended"

# An app that is killed leaves its socket; the next one replaces it.
"$app" >"$home/killed.log" 2>&1 &
killed=$!
pids+=("$killed")
waitFor "[[ -S $socket ]]" || fail "the third app made no socket"
sleep 1
kill -KILL "$killed"
wait "$killed" 2>/dev/null || true
[[ -S $socket ]] || fail "a killed app's socket should stay (to be found stale)"
accepts() { python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).connect(sys.argv[1])' "$socket" 2>/dev/null; }
accepts && fail "the killed app's socket still accepts connections"
# This one is also given a file on its own command line, opened once its window is there.
(cd "$home/elsewhere" && exec "$app" Song.talvek >"$home/fourth.log" 2>&1) &
fourth=$!
pids+=("$fourth")
# Not a launch to probe it: one started before the fourth listens would replace the socket itself.
waitFor accepts || fail "the stale socket was not replaced"
code=$(launch)
[[ $code == 0 ]] || fail "a launch to the app that replaced the stale socket exited $code"
running "$fourth" || fail "the app after a stale socket ended"
waitFor "[[ -f '$lib/Song 2.talvek' ]]" || fail "the file on the command line was not imported (as Song 2)"
kill -INT "$fourth"
code=0
timeout 30 tail --pid="$fourth" -f /dev/null || fail "SIGINT: the app did not end in 30 s"
wait "$fourth" || code=$?
[[ $code == 0 ]] || fail "SIGINT: exit code $code"

# Two launches at the same moment: one runs, the other hands over to it and exits 0.
[[ ! -e $socket ]] || fail "the socket stayed after SIGINT"
"$app" >"$home/twin1.log" 2>&1 &
twin1=$!
"$app" >"$home/twin2.log" 2>&1 &
twin2=$!
pids+=("$twin1" "$twin2")
waitFor "! running $twin1 || ! running $twin2" || fail "two launches at once both run"
sleep 2
if running "$twin1" && ! running "$twin2"; then ended=$twin2 left=$twin1
elif running "$twin2" && ! running "$twin1"; then ended=$twin1 left=$twin2
else ended= left=; fail "two launches at once: not exactly one left running"
fi
if [[ -n $ended ]]; then
  code=0
  wait "$ended" || code=$?
  [[ $code == 0 ]] || fail "the twin that handed over exited $code"
  accepts || fail "the twin left running does not listen"
  kill -TERM "$left"
  timeout 30 tail --pid="$left" -f /dev/null || fail "the twin left did not end on SIGTERM"
fi

if ((failures > 0)); then
  echo "--- first app"; tail -20 "$home/first.log"
  echo "--- launches"; tail -20 "$home/second.log"
  echo "--- after the stale socket"; tail -20 "$home/fourth.log" 2>/dev/null || true
  exit 1
fi
echo "standalone launch: second launches, SIGTERM, SIGINT and a stale socket all held"
