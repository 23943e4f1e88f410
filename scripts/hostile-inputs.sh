#!/usr/bin/env bash
# Hostile inputs for talvek-host's project and state readers: each is generated into a temporary
# folder, loaded, and timed with its peak memory. Usage:
#   scripts/hostile-inputs.sh [talvek-host ...]   (default: $TALVEK_BUILD_DIR/talvek-host)
# Each run is stopped after TALVEK_HOSTILE_TIMEOUT seconds (default 30) and limited to
# TALVEK_HOSTILE_MEM_KB of address space (default 4 GB), so an unbounded reader cannot take the
# machine with it.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
hosts=("$@")
[ ${#hosts[@]} -gt 0 ] || hosts=("${TALVEK_BUILD_DIR:-$here/build}/talvek-host")
timeout_s="${TALVEK_HOSTILE_TIMEOUT:-30}"
mem_kb="${TALVEK_HOSTILE_MEM_KB:-4000000}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT

"${hosts[0]}" state save "$dir/base.bin" >/dev/null
python3 - "$dir" <<'PY'
import struct, sys
d = sys.argv[1]
base = open(f"{d}/base.bin", "rb").read()
xml = base[8:].rstrip(b"\0").decode()

def project(name, body):
    open(f"{d}/{name}.json", "w").write('{"format": "talvek", "version": 1, ' + body + '}')

def chunk(name, ui):
    # The saved chunk with its "ui" attribute replaced.
    text = xml.replace(' ui="{}"', ' ui="' + ui + '"', 1).encode()
    open(f"{d}/{name}.bin", "wb").write(struct.pack("<II", 0x21324356, len(text) + 1) + text + b"\0")

def keys(n):
    return "{" + ",".join(f'"k{i}": 0' for i in range(n)) + "}"

def deep(total, most=1 << 30):
    # The root object and "ui" take two levels of the 40 a reader accepts.
    one = "[" * 38 + "0" + "]" * 38
    return "[" + ",".join([one] * min(most, total // (len(one) + 1))) + "]"

project("keys-200k", '"ui": ' + keys(200000))
project("keys-16mb", '"ui": ' + keys(1200000))
project("keys-many-objects", '"ui": [' + ",".join(keys(8000).replace('"k', f'"o{j}k') for j in range(60)) + "]")
project("string-16mb", '"ui": {"a": "' + "x" * (16 * 1000 * 1000) + '"}')
project("deep-at-limit", '"ui": ' + deep(16 * 1000 * 1000, 26000))
project("deep-16mb", '"ui": ' + deep(16 * 1000 * 1000))
chunk("entities-400k", "&quot;" * 400000)
chunk("entities-16mb", "&quot;" * (16 * 1000 * 1000 // 6 - 20000))
chunk("attr-keys-200k", keys(200000).replace('"', "&quot;"))
chunk("string-16mb", "x" * (16 * 1000 * 1000 - 80000))

def children(name, one, n):
    text = ("<TALVEK>" + "".join(one(i) for i in range(n)) + "</TALVEK>").encode()
    open(f"{d}/{name}.bin", "wb").write(struct.pack("<II", 0x21324356, len(text) + 1) + text + b"\0")

children("children-16mb", lambda i: "<P/>", 4 * 1000 * 1000 - 10)
children("tag-names-300k", lambda i: f"<P{i}/>", 300000)
children("attr-names-300k", lambda i: f'<P n{i}=""/>', 300000)
PY
mkfifo "$dir/fifo"

run() { # host verb file
    local out
    out=$( (ulimit -v "$mem_kb"; /usr/bin/time -f "%e s %M KB" timeout "$timeout_s" "$1" "$2" load "$3" \
        >/dev/null 2>"$dir/err"; echo "rc=$?") 2>&1; tail -1 "$dir/err")
    echo "$out" | tr '\n' ' '
}

printf '%-28s %10s' "input" "bytes"
for h in "${hosts[@]}"; do printf ' | %s' "$h"; done
echo
for case in project:keys-200k.json project:keys-16mb.json project:keys-many-objects.json \
    project:string-16mb.json project:deep-at-limit.json project:deep-16mb.json state:entities-400k.bin state:entities-16mb.bin \
    state:attr-keys-200k.bin state:string-16mb.bin state:children-16mb.bin state:tag-names-300k.bin \
    state:attr-names-300k.bin project:/dev/zero state:/dev/zero project:fifo state:fifo; do
    verb="${case%%:*}" name="${case#*:}"
    file="$name"; [[ "$name" == /* ]] || file="$dir/$name"
    size=$([ -f "$file" ] && stat -c %s "$file" || echo -)
    printf '%-28s %10s' "$verb $name" "$size"
    for h in "${hosts[@]}"; do printf ' | %s' "$(run "$h" "$verb" "$file")"; done
    echo
done
printf '%-28s %10s' "baseline (state save)" "-"
for h in "${hosts[@]}"; do printf ' | %s' "$(/usr/bin/time -f "%e s %M KB" "$h" state save "$dir/b2.bin" 2>&1 >/dev/null | tail -1)"; done
echo
