#!/usr/bin/env bash
# scripts/deps-node.sh on PATHs made here, with stand-in node and npm that print a version: what
# it asks to install, and what it refuses to install over.
#   bash deps-node-test.sh SCRIPT
set -uo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A PATH with the script's own tools and, when given, a node and an npm of those versions.
run_with() { # node-version npm-version ("-": none)
  local bin=$work/bin
  rm -rf "$bin" && mkdir "$bin"
  for tool in bash sed grep readlink dpkg-query env; do
    ln -s "$(command -v "$tool")" "$bin/$tool" 2>/dev/null || true
  done
  [[ $1 == - ]] || printf '#!/bin/sh\necho %s\n' "$1" >"$bin/node"
  [[ $2 == - ]] || printf '#!/bin/sh\necho %s\n' "$2" >"$bin/npm"
  chmod +x "$bin"/* 2>/dev/null
  out=$(PATH=$bin bash "$script" 2>"$work/err")
  rc=$?
}

check() { # node npm wanted-rc wanted-output
  run_with "$1" "$2"
  local got=${out//$'\n'/ }
  if [[ $rc != "$3" || $got != "$4" ]]; then
    echo "FAIL node $1, npm $2: exit $rc, '$got' (wanted $3, '$4'); $(cat "$work/err")"
    failures=$((failures + 1))
  else
    echo "ok   node $1, npm $2: exit $rc, '$got'"
  fi
}

check - - 0 "nodejs npm"      # nothing there: Debian's
check v20.20.2 11.19.1 0 ""   # new enough: used as it is
check v18.20.4 9.2.0 0 ""     # Debian 12's own pair
check v16.20.0 8.19.4 1 ""    # too old: never installed over
check v18.0.0 6.14.0 1 ""     # npm too old for a version 3 lock
check v20.1.0 - 1 ""          # a Node.js without npm that is not Debian's
check - 9.2.0 1 ""            # npm without node

[[ $failures == 0 ]] && echo "deps-node: all cases pass" || exit 1
