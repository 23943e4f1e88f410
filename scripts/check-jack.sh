#!/usr/bin/env bash
# Checks that the built standalone app plays through JACK: under a private JACK server on the
# dummy driver (no sound card needed) and a virtual display, the app opens JACK as its audio
# device, shows its ports and connects them to the server's playback ports.
set -euo pipefail
app=$(cd "$(dirname "${1:?usage: check-jack.sh STANDALONE_APP}")" && pwd)/$(basename "$1")
[[ -x $app ]] || { echo "no standalone app at $app" >&2; exit 1; }

work=$(mktemp -d)
export JACK_DEFAULT_SERVER="talvek-jack-$$"
jackd --no-realtime -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
jackpid=$!
trap 'kill $jackpid 2>/dev/null || true; wait $jackpid 2>/dev/null || true; rm -rf "$work"' EXIT
# A client that reaches the server while it is still starting can wait on it for ever: each
# try is bounded, and a try that timed out is just tried again.
for _ in $(seq 50); do timeout 5 jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done

# The audio settings as the app's own settings window stores them, choosing JACK: where ALSA
# lists a sound card the app would otherwise open that first.
mkdir -p "$work/home/.config"
cat >"$work/home/.config/TALVEK.settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="48000" audioDeviceBufferSize="256"/>
  </VALUE>
</PROPERTIES>
XML

# The app runs for eight seconds; its ports should show and be connected within them. JUCE
# registers the ports before it connects them, so a listing can catch them unconnected: wait for
# the connection, not only for the ports.
(HOME=$work/home timeout 60 xvfb-run -a timeout 8 "$app" >"$work/app.log" 2>&1 || true) &
apppid=$!
ports=""
connected() { awk '/^TALVEK:out_1$/ { getline; print }' <<<"$ports" | grep -q 'system:playback_1'; }
for _ in $(seq 70); do
  ports=$(timeout 5 jack_lsp -c 2>/dev/null || true)
  grep -q '^TALVEK:out_2' <<<"$ports" && connected && break
  sleep 0.1
done
wait $apppid
fail() { echo "$1" >&2; echo "$ports" >&2; cat "$work/app.log" >&2; exit 1; }
grep -q '^TALVEK:out_1' <<<"$ports" && grep -q '^TALVEK:out_2' <<<"$ports" \
  || fail "the standalone app never showed its JACK output ports"
# jack_lsp -c lists each port's connections indented beneath it.
connected \
  || fail "the standalone app's output is not connected to the server's playback"
echo "the standalone app played through JACK: $(grep -c '^TALVEK:' <<<"$ports") ports, output to system:playback"
