#!/usr/bin/env bash
# The README's demonstration (vesperon, then the device's shell alone with its
# Today screen) run twice: the same screenshots, byte for byte,
# each run on a device of its own that is gone afterwards, and the user's
# device (PPC_ROOT, with a store that holds nothing) left exactly as it was.
# Usage: demonstration_test.sh SOURCE-FOLDER (PPC_BUILD_DIR: the build).
set -euo pipefail
top=$1
pim=$PPC_BUILD_DIR/tools/pim/pim
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
snapshot() { (cd "$1" && find . -type f -exec cksum {} + | sort); }

# What a first look with pim used to leave: an empty store on the user's device.
mkdir -p "$work/user-device" "$work/tmp" "$work/home"
"$pim" --root "$work/user-device" add task --subject gone >/dev/null
"$pim" --root "$work/user-device" delete 1
before=$(snapshot "$work/user-device")

for run in first second; do
  if ! PPC_ROOT="$work/user-device" TMPDIR="$work/tmp" HOME="$work/home" XDG_DATA_HOME="$work/home/data" \
      "$top/scripts/run-demonstration" "$work/$run" >"$work/$run.out" 2>&1; then
    cat "$work/$run.out" >&2
    fail "the $run run stopped"
  fi
done

expected=$(sed -n 's|^snap @SHOTS@/||p' "$top/docs/demo.script" "$top/docs/today.script" | sort)
[ "$(ls "$work/first" | sort)" = "$expected" ] || fail "the first run wrote $(ls "$work/first"), not $expected"
for name in $expected; do
  cmp -s "$work/first/$name" "$work/second/$name" || fail "$name differs between the runs"
done
grep -qx "$work/first/05-results.png" "$work/first.out" || fail "the screenshots are not listed: $(cat "$work/first.out")"
[ "$(snapshot "$work/user-device")" = "$before" ] || fail "the user's device changed"
[ ! -e "$work/home/data/ppc-device" ] || fail "the demonstration made the default device folder"
left=$(find "$work/tmp" -maxdepth 1 -name 'vesperon-demonstration.*')
[ -z "$left" ] || fail "the demonstration's device was left behind: $left"

# A failure keeps both runs' screenshots beside the test for a look.
if [ "$failures" != 0 ]; then
  rm -rf demonstration-first demonstration-second
  cp -r "$work/first" demonstration-first 2>/dev/null || true
  cp -r "$work/second" demonstration-second 2>/dev/null || true
fi
[ "$failures" = 0 ]
