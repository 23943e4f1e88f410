#!/usr/bin/env bash
# Which Debian packages the page build still needs for Node.js and npm, one a line (none when
# the node and npm on PATH are new enough: Node.js 18, esbuild's floor, and npm 7, the first to
# read a version 3 lock). Another Node.js on PATH that is too old, or that came without npm, is
# never installed over: the script says so and fails, and the person who put it there decides.
set -euo pipefail

major() { sed -E 's/^v?([0-9]+).*/\1/' <<<"$1"; }

node_path=$(command -v node || true)
npm_path=$(command -v npm || true)

if [[ -z $node_path ]]; then
  if [[ -n $npm_path ]]; then
    echo "deps: npm is on PATH ($npm_path) without node; install Node.js 18 or newer beside it" >&2
    exit 1
  fi
  printf '%s\n' nodejs npm
  exit 0
fi

node_version=$(node --version)
if (( $(major "$node_version") < 18 )); then
  echo "deps: $node_path is Node.js $node_version; the page build needs 18 or newer (not installed over it)" >&2
  exit 1
fi

if [[ -z $npm_path ]]; then
  # Debian's nodejs leaves npm to a package of its own; any other Node.js brings its own npm.
  if dpkg-query -S "$(readlink -f "$node_path")" 2>/dev/null | grep -q '^nodejs:' &&
     dpkg-query -W -f='${Version}' nodejs 2>/dev/null | grep -q 'deb'; then
    echo npm
    exit 0
  fi
  echo "deps: $node_path (Node.js $node_version) has no npm on PATH; install the npm that belongs to it" >&2
  exit 1
fi

npm_version=$(npm --version)
if (( $(major "$npm_version") < 7 )); then
  echo "deps: $npm_path is npm $npm_version; the page build needs 7 or newer (not installed over it)" >&2
  exit 1
fi
