#!/usr/bin/env bash
# The run command's device preparation: a device without items gets the
# sample store, even after a first look with pim; a store that holds items,
# or one that cannot be read, is left exactly as it was.
# Usage: prepare_device_test.sh SOURCE-FOLDER (PPC_BUILD_DIR: the build).
set -euo pipefail
top=$1
pim=$PPC_BUILD_DIR/tools/pim/pim
prepare=$top/scripts/prepare-device
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
items() { "$pim" --root "$1" list | wc -l; }

# A fresh device looked at first: no store is left behind, and the sample comes.
mkdir "$work/fresh"
"$pim" --root "$work/fresh" list >/dev/null 2>&1 || true
"$prepare" "$work/fresh" >/dev/null || fail "preparing a looked-at fresh device"
[ "$(items "$work/fresh")" = 80 ] || fail "a looked-at fresh device has $(items "$work/fresh") items, not the sample's 80"

# A store left empty (by a program that only opened it) gets the sample too.
mkdir "$work/emptied"
"$pim" --root "$work/emptied" add task --subject gone >/dev/null
"$pim" --root "$work/emptied" delete 1
"$prepare" "$work/emptied" >/dev/null || fail "preparing an empty store"
[ "$(items "$work/emptied")" = 80 ] || fail "an empty store has $(items "$work/emptied") items, not 80"

# The user's own items are never added to or replaced.
mkdir "$work/own"
"$pim" --root "$work/own" add contact --first Own --last Person >/dev/null
before=$(cksum <"$work/own/pim.vol")
"$prepare" "$work/own" >/dev/null || fail "preparing a device with items"
[ "$("$pim" --root "$work/own" list)" = "$(printf '1\tcontact\tOwn Person')" ] || fail "the user's store changed"
[ "$(cksum <"$work/own/pim.vol")" = "$before" ] || fail "the user's store file was rewritten"

# A damaged store stops the preparation with pim's message and stays as it was.
mkdir "$work/damaged"
head -c 8192 /dev/zero | tr '\0' x >"$work/damaged/pim.vol"
before=$(cksum <"$work/damaged/pim.vol")
if "$prepare" "$work/damaged" >/dev/null 2>"$work/errors"; then fail "a damaged store was taken as empty"; fi
grep -q '^pim: ' "$work/errors" || fail "no message for a damaged store: $(cat "$work/errors")"
[ "$(cksum <"$work/damaged/pim.vol")" = "$before" ] || fail "the damaged store was written to"

[ "$failures" = 0 ]
