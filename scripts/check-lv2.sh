#!/usr/bin/env bash
# Checks a built TALVEK.lv2 with real LV2 hosts: lv2info must list it with its MIDI (atom) input
# and output, and jalv must instantiate and run it for a few seconds under a dummy JACK server.
set -euo pipefail
lv2dir=$(cd "${1:?usage: check-lv2.sh LV2_FOLDER}" && pwd)
uri=urn:talvek:talvek
export LV2_PATH="$lv2dir"

info=$(lv2info "$uri")
grep -q "^$uri" <<<"$info" || { echo "lv2info does not list $uri" >&2; exit 1; }
# One atom input and one atom output port, and (lv2info does not print it) both declared as
# carrying MIDI events in the bundle's description. lv2info prints a port's two types in an
# order that varies (with the bundle's path, among others), so the direction is looked for on
# either side of the atom type.
grep -B1 -A1 'atom#AtomPort' <<<"$info" | grep -q 'InputPort' || { echo "lv2info: no atom input on $uri" >&2; exit 1; }
grep -B1 -A1 'atom#AtomPort' <<<"$info" | grep -q 'OutputPort' || { echo "lv2info: no atom output on $uri" >&2; exit 1; }
midi=$(cat "$lv2dir"/TALVEK.lv2/*.ttl | grep -c 'midi:MidiEvent' || true)
[[ $midi -ge 2 ]] || { echo "the bundle declares MIDI events on $midi ports, not 2" >&2; exit 1; }
echo "lv2info lists $uri with a MIDI input and output"

# A private JACK server on a dummy driver: no sound card is needed.
export JACK_DEFAULT_SERVER="talvek-check-$$"
jackd --no-realtime -d dummy -r 48000 -p 256 >/tmp/talvek-jackd-$$.log 2>&1 &
jackpid=$!
trap 'kill $jackpid 2>/dev/null || true; wait $jackpid 2>/dev/null || true' EXIT
for _ in $(seq 50); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done

# jalv runs until its command input closes: keep it open for four seconds.
(sleep 4 | timeout 30 jalv -x -n talvek-check "$uri" >/tmp/talvek-jalv-$$.log 2>&1) &
jalvpid=$!
seen=0
for _ in $(seq 30); do
  if jack_lsp 2>/dev/null | grep -q '^talvek-check:'; then seen=1; break; fi
  sleep 0.1
done
wait $jalvpid || { echo "jalv failed:" >&2; cat /tmp/talvek-jalv-$$.log >&2; exit 1; }
[[ $seen -eq 1 ]] || { echo "jalv never showed its JACK ports" >&2; cat /tmp/talvek-jalv-$$.log >&2; exit 1; }
echo "jalv ran $uri for 4 s under a dummy JACK server"
