#!/usr/bin/env bash
# What a program's peak resident memory is made of (programs/peak_map.c
# preloaded into it): code, data, heap, fonts, anonymous mappings, each in kB
# at the moment of the highest resident size.
# Usage: bench/peak_memory.sh PROGRAM [ARGUMENT...]   (the build is PPC_BUILD_DIR, default build/)
# e.g. PPC_ROOT=device PPC_DISPLAY=headless PPC_SCRIPT=search.script bench/peak_memory.sh build/search/vesperon
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${PPC_BUILD_DIR:-$top/build}
library=$build/bench/libpeak_map.so
[ -e "$library" ] || { echo "$library is missing: build the target peak_map" >&2; exit 1; }
[ $# -ge 1 ] || { sed -n 5,6p "$0" >&2; exit 2; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT
status=0
PEAK_MAP_OUT=$out LD_PRELOAD=$library "$@" >/dev/null || status=$?
cat "$out"
exit $status
