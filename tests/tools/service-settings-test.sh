#!/usr/bin/env bash
# The configure-time check of the online services' addresses (cmake/service-settings-check.cmake),
# run as a script on a table of values: which it takes and which it refuses.
#   bash service-settings-test.sh CHECK.cmake
set -uo pipefail
check_file=$1
failures=0

check() { # site-root ping-url wanted ("ok" or "refused")
  local out rc got
  out=$(cmake -DTALVEK_SITE_ROOT="$1" -DTALVEK_PING_URL="$2" -P "$check_file" 2>&1)
  rc=$?
  got=$([[ $rc == 0 ]] && echo ok || echo refused)
  if [[ $got != "$3" ]]; then
    echo "FAIL site '$1', ping '$2': $got (wanted $3): $out"
    failures=$((failures + 1))
  fi
}

check "" "" ok
check "https://talvek.example/" "" ok
check "" "https://talvek.example/ping" ok
check "https://talvek.example/updates/" "https://stats.talvek.example/p?x=1" ok
check "http://talvek.example/" "" refused
check "" "http://talvek.example/ping" refused
check "https://talvek.example" "" refused       # the root must end in /
check "https://talvek.example/updates" "" refused
check "HTTPS://talvek.example/" "" refused
check "https:///" "" refused                    # no host
check "ftp://talvek.example/" "" refused
check "talvek.example/" "" refused
check "https://talvek.example/a b/" "" refused  # would break the compiled text
check "" "https://talvek.example/\"" refused
check "" "https://" refused

if [[ $failures -gt 0 ]]; then
  exit 1
fi
echo "service settings: all cases as wanted"
