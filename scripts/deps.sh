#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing TALVEK need; only the missing ones,
# so a machine that has them all does nothing. Runs apt-get as root, or through sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git ca-certificates python3 curl
  # JUCE's Linux dependencies (Debian's JUCE uses the system codec and image libraries)
  libasound2-dev libjack-jackd2-dev libx11-dev libxext-dev libxrandr-dev libxinerama-dev
  libxcursor-dev libxcomposite-dev libfreetype-dev libfontconfig1-dev libgtk-3-dev
  libwebkit2gtk-4.1-dev libcurl4-openssl-dev libpng-dev libjpeg-dev libwebp-dev zlib1g-dev
  libflac-dev libvorbis-dev libogg-dev libopus-dev libopusfile-dev
  # tests, benchmarks and the real LV2 hosts the built plug-in is checked with
  libgtest-dev libgmock-dev libbenchmark-dev lv2-dev lilv-utils jalv jackd2 xvfb xauth
  valgrind sox
  # lv2-dev's lv2_validate runs sord_validate, which sordi holds
  sordi
  # the page's browser tests drive Debian's Chromium; the test driver never fetches a browser
  chromium
  # the web view smoke takes its screenshot off the virtual display with import
  imagemagick
  # the MIDI export's tests read the page's files back with an independent MIDI file reader
  python3-mido
  # the sanitizer and fuzzing gates (scripts/sanitize.sh, scripts/fuzz.sh): clang 22 with its
  # runtimes (AddressSanitizer, UBSan, ThreadSanitizer, RealtimeSanitizer, libFuzzer)
  clang-22 libclang-rt-22-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# The page build's Node.js and npm: the ones on PATH when new enough, else Debian's.
node_packages=$(bash "$(dirname "$0")/deps-node.sh")
[[ -z $node_packages ]] || missing+=($node_packages)
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "installing: ${missing[*]}" >&2
"${sudo[@]}" apt-get update -q >&2
# jackd2 asks about real-time priority on install; answer for a non-interactive machine.
echo "jackd2 jackd/tweak_rt_limits boolean false" | "${sudo[@]}" debconf-set-selections
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
