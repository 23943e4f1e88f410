#!/usr/bin/env bash
# Fetches JUCE 9's module sources and CMake files from Debian's unstable suite into a cache
# folder outside the build tree. Uses a private apt configuration (own sources list, lists and
# cache), so the system's apt sources stay untouched. The mirror is taken from the system's own
# sources. Prints the unpacked root folder on stdout; a second run with a filled cache fetches nothing.
set -euo pipefail

prefer="9.0.4+ds-1"
cache="${TALVEK_JUCE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/talvek-juce}"
stamp="$cache/root/VERSION"

if [[ -f "$stamp" && -d "$cache/root/usr/share/juce/modules" ]]; then
  echo "$cache/root"
  exit 0
fi

mirror=""
for f in /etc/apt/sources.list.d/*.sources; do
  [[ -f "$f" ]] || continue
  m=$(awk '/^URIs:/{for(i=2;i<=NF;i++) if ($i !~ /security/) {print $i; exit}}' "$f")
  [[ -n "$m" ]] && { mirror="$m"; break; }
done
if [[ -z "$mirror" && -f /etc/apt/sources.list ]]; then
  mirror=$(awk '$1=="deb" && $0 !~ /security/ {for(i=2;i<=NF;i++) if ($i ~ /^(http|https|ftp|file):/) {print $i; exit}}' /etc/apt/sources.list)
fi
[[ -n "$mirror" ]] || { echo "fetch-juce: no Debian mirror found in the apt sources" >&2; exit 1; }

work="$cache/apt"
rm -rf "$work"
mkdir -p "$work/lists/partial" "$work/archives/partial" "$work/etc/preferences.d" "$work/etc/apt.conf.d" "$work/debs"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
echo "deb [signed-by=$keyring] $mirror unstable main" > "$work/etc/sources.list"
: > "$work/status"
opts=(-o "Dir::Etc::SourceList=$work/etc/sources.list"
      -o "Dir::Etc::SourceParts=-"
      -o "Dir::Etc::Parts=$work/etc/apt.conf.d"
      -o "Dir::Etc::Preferences=$work/etc/preferences"
      -o "Dir::Etc::PreferencesParts=$work/etc/preferences.d"
      -o "Dir::State::Lists=$work/lists"
      -o "Dir::State::Status=$work/status"
      -o "Dir::Cache=$work/cache"
      -o "Dir::Cache::Archives=$work/archives"
      -o "APT::Architecture=amd64"
      -o "Debug::NoLocking=1"
      -o "APT::Sandbox::User=$(id -un)")
mkdir -p "$work/cache"
apt-get "${opts[@]}" update -q >&2

pick() {
  local pkg=$1 v
  if apt-cache "${opts[@]}" madison "$pkg" | awk '{print $3}' | grep -qxF "$prefer"; then
    echo "$prefer"; return
  fi
  v=$(apt-cache "${opts[@]}" madison "$pkg" | awk '{print $3}' | grep -E '^9\.' | sort -V | tail -n 1)
  [[ -n "$v" ]] || { echo "fetch-juce: no JUCE 9.x of $pkg in unstable" >&2; exit 1; }
  echo "fetch-juce: $prefer is gone from unstable; taking $v" >&2
  echo "$v"
}

version=$(pick juce-modules-source-data)
cd "$work/debs"
apt-get "${opts[@]}" download -q "juce-modules-source-data=$version" "juce-modules-source=$version" >&2
rm -rf "$cache/root"; mkdir -p "$cache/root"
for d in ./*.deb; do dpkg-deb -x "$d" "$cache/root"; done
[[ -d "$cache/root/usr/share/juce/modules" ]] || { echo "fetch-juce: unexpected package layout" >&2; exit 1; }
echo "$version" > "$stamp"
rm -rf "$work"
echo "$cache/root"
