#!/usr/bin/env bash
# Checks a built TALVEK.lv2 with real LV2 hosts: lv2info must list it with its MIDI (atom) input
# and output, and jalv must instantiate and run it under a dummy JACK server, following the JACK
# transport's start and stop.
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

# --- The bundle's description: what hosts list of it, and lv2_validate's complaints ----------
# No empty IRI: a reader resolves <> to the path of the file that holds it, and lv2info showed
# that path as the maker's e-mail and homepage.
if grep -n '<>' "$lv2dir"/TALVEK.lv2/*.ttl >&2; then
  echo "the bundle's description holds empty IRIs (above)" >&2; exit 1
fi
if grep -E 'Author (Email|Homepage): +file:' <<<"$info" >&2; then
  echo "lv2info shows a file as the maker's address (above)" >&2; exit 1
fi
# Every preset a host lists has a name (a blank one is an empty entry in the host's menu).
presets=$(awk '/^\tPresets:/ { on = 1; next } on && /^$/ { exit } on' <<<"$info")
[[ -n $presets ]] || { echo "lv2info lists no preset of $uri" >&2; exit 1; }
if grep -qE '^[[:space:]]*$' <<<"$presets"; then
  echo "lv2info lists a preset without a name" >&2; exit 1
fi
echo "lv2info shows no empty field; presets: $(xargs <<<"$presets")"

# lv2_validate checks the description against the LV2 vocabulary. What remains is JUCE's way of
# writing it; each kind is allowed below with its reason, and any other complaint fails. A
# complaint is keyed by its message, property and value (blank node names left out: they differ
# from run to run).
allowed=(
  # JUCE marks a stepped parameter lv2:enumeration (a switch also lv2:toggled), a port property,
  # on its lv2:Parameter, which is no port; hosts read it there (it is what makes a choice a list
  # of labels), so it stays: one complaint per integer, choice and switch.
  "Subject not in domain <http://lv2plug.in/ns/lv2core#Port> | http://lv2plug.in/ns/lv2core#portProperty | http://lv2plug.in/ns/lv2core#enumeration"
  "Subject not in domain <http://lv2plug.in/ns/lv2core#Port> | http://lv2plug.in/ns/lv2core#portProperty | http://lv2plug.in/ns/lv2core#toggled"
  # JUCE gives the plug-in a maintainer and a release but does not call it a doap:Project.
  "Subject not in domain <http://usefulinc.com/ns/doap#Project> | http://usefulinc.com/ns/doap#maintainer | _"
  "Subject not in domain <http://usefulinc.com/ns/doap#Project> | http://usefulinc.com/ns/doap#release | _"
  # JUCE's UI lists the options interface (extension data) among its optional features.
  "Object not in range <http://lv2plug.in/ns/lv2core#Feature> | http://lv2plug.in/ns/lv2core#optionalFeature | http://lv2plug.in/ns/ext/options#interface"
  # JUCE's program preset keeps the program number under a key it does not describe.
  "Use of undefined property | $uri:Program | 0"
  "Property <$uri:Program> has no label | $uri:Program | 0"
)
validation=$(lv2_validate "$lv2dir"/TALVEK.lv2/*.ttl 2>&1 || true)
grep -q '^Found [0-9]* errors' <<<"$validation" || { echo "lv2_validate did not run:" >&2; echo "$validation" >&2; exit 1; }
complaints=$(awk '
  function flush() { if (msg != "") print msg " | " part[2] " | " part[3]; msg = "" }
  /^(error|warning): / { flush(); msg = $0; sub(/^(error|warning): /, "", msg); n = 0; next }
  msg != "" && /^[[:space:]]+[^[:space:]]/ { v = $1; if (v ~ /^b[0-9]+$/) v = "_"; part[++n] = v; next }
  /^Found / { flush() }
  END { flush() }' <<<"$validation")
count=$(grep -c . <<<"$complaints" || true)
ours=$(grep -vxF -f <(printf '%s\n' "${allowed[@]}") <<<"$complaints" || true)
if [[ -n $ours ]]; then
  echo "lv2_validate: complaints that are not JUCE's known ones:" >&2
  echo "$ours" >&2
  exit 1
fi
echo "lv2_validate: $count complaints, all of JUCE's known kinds"
# --- end of the description checks ----------------------------------------------------------

# A private JACK server on a dummy driver: no sound card is needed. Its clients never start a
# server of their own.
export JACK_DEFAULT_SERVER="talvek-check-$$" JACK_NO_START_SERVER=1
tmp=$(mktemp -d)
jackd --no-realtime -d dummy -r 48000 -p 256 >"$tmp/jackd.log" 2>&1 &
jackpid=$!
pids=()
cleanup() {
  for p in "${pids[@]}" $jackpid; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
# A client that reaches the server while it is still starting can wait on it for ever: each
# try is bounded, and a try that timed out is just tried again.
for _ in $(seq 50); do timeout 5 jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
waitPort() {
  for _ in $(seq 200); do timeout 5 jack_lsp 2>/dev/null | grep -q "^$1\$" && return 0; sleep 0.1; done
  return 1
}

# jalv runs until its command input closes: it stays open on a pipe until the checks are done.
mkfifo "$tmp/commands"
timeout 30 jalv -x -n talvek-check "$uri" <"$tmp/commands" >"$tmp/jalv.log" 2>&1 &
jalvpid=$!
exec 3>"$tmp/commands"
waitPort talvek-check:out || { echo "jalv never showed its JACK ports" >&2; cat "$tmp/jalv.log" >&2; exit 1; }

# The JACK transport without a timebase master: jalv passes on its frame and whether it rolls,
# but no tempo. The instrument must follow its start and stop (at its own tempo), and play
# nothing while it stands, a locate included. Its MIDI output is counted by jack_midi_dump.
stdbuf -oL jack_midi_dump talvek-dump >"$tmp/midi.log" 2>&1 3>&- &
pids+=($!)
waitPort talvek-dump:input || { echo "jack_midi_dump never showed its port" >&2; exit 1; }
timeout 5 jack_connect talvek-check:out talvek-dump:input
transport() { echo "$1" | timeout 5 jack_transport >/dev/null 2>&1; }
noteOns() { grep -c 'note on' "$tmp/midi.log" || true; }
# jalv sends the transport only once it changes (and at start only now and then), and a host
# that has said nothing of its transport gets the internal clock: so a locate first, then the
# count while it stands.
transport "locate 48000"
sleep 0.4
standing=$(noteOns)
sleep 0.7
stopped=$(( $(noteOns) - standing ))
transport play
sleep 1.5 # a dozen steps at the instrument's own tempo: some of them sound whatever the pattern
rolling=$(( $(noteOns) - stopped ))
transport stop
sleep 0.3
atStop=$(noteOns)
transport "locate 96000"
sleep 0.7
afterStop=$(( $(noteOns) - atStop ))
exec 3>&-
wait $jalvpid || { echo "jalv failed:" >&2; cat "$tmp/jalv.log" >&2; exit 1; }
echo "jalv ran $uri under a dummy JACK server; note-ons: $stopped before the transport rolled," \
  "$rolling in 1.5 s rolling, $afterStop in 1 s after its stop and a locate"
[[ $stopped -eq 0 && $afterStop -eq 0 ]] || { echo "notes played while the JACK transport stood" >&2; exit 1; }
[[ $rolling -gt 0 ]] || { echo "no notes while the JACK transport rolled" >&2; exit 1; }
