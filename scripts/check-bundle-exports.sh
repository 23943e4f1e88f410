#!/usr/bin/env bash
# Checks what a built plug-in bundle exports: exactly the symbols named after the bundle (the
# format's entry points and the web view's child entry), and none of the code linked into it.
# A host that holds the same code would otherwise bind the bundle to its own copies, and a
# missing entry leaves a host, or the web view's child program, with nothing to call.
# Usage: check-bundle-exports.sh BUNDLE_FOLDER SYMBOL...
set -euo pipefail
bundle=${1:?usage: check-bundle-exports.sh BUNDLE_FOLDER SYMBOL...}
shift
(($# > 0)) || { echo "no expected symbols named" >&2; exit 2; }

mapfile -t libs < <(find "$bundle" -name '*.so' -type f)
((${#libs[@]} == 1)) || { echo "$bundle: expected one shared object, found ${#libs[@]}" >&2; exit 1; }
lib=${libs[0]}

# The linker's own markers of the data segment's ends are in every shared object.
exported=$(nm -D --defined-only "$lib" | awk '{ print $NF }' \
  | grep -vxE '__bss_start|_edata|_end' | sort -u)
expected=$(printf '%s\n' "$@" | sort -u)

status=0
missing=$(comm -13 <(echo "$exported") <(echo "$expected"))
extra=$(comm -23 <(echo "$exported") <(echo "$expected"))
if [[ -n $missing ]]; then
  echo "$lib: does not export:"; echo "$missing" | sed 's/^/  /'; status=1
fi
if [[ -n $extra ]]; then
  echo "$lib: exports more than its entry points:"
  echo "$extra" | c++filt | sed 's/^/  /'; status=1
fi
# Said apart from the list above, as it is the fault that matters most.
if nm -D --defined-only -C "$lib" | grep -iq talvek; then
  echo "$lib: exports the instrument's own code:"
  nm -D --defined-only -C "$lib" | grep -i talvek | sed 's/^/  /'; status=1
fi
((status == 0)) && echo "$lib: exports exactly:" $expected
exit $status
