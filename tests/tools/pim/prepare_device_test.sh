#!/usr/bin/env bash
# The device's preparation: the device's programs and libraries installed at
# their device paths, and again only when they changed; a device without
# items gets the sample store, even after a first look with pim; a store
# that holds items, one that cannot be read, and the registry are left
# exactly as they were; nothing is ever installed through a link.
# Usage: prepare_device_test.sh SOURCE-FOLDER (PPC_BUILD_DIR: the build).
set -euo pipefail
top=$1
pim=$PPC_BUILD_DIR/tools/pim/pim
list=$PPC_BUILD_DIR/device-files.txt
prepare=$top/scripts/prepare-device
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
items() { "$pim" --root "$1" list | wc -l; }

[ -s "$list" ] || fail "the build lists no files for the device"
grep -q $'^/Program Files/Vesperon/vesperon.exe\t' "$list" || fail "vesperon is not in the list"

# A fresh device looked at first: no store is left behind, the sample comes,
# and every listed file is at its place, the same as the built one.
mkdir "$work/fresh"
"$pim" --root "$work/fresh" list >/dev/null 2>&1 || true
"$prepare" "$work/fresh" >/dev/null || fail "preparing a looked-at fresh device"
[ "$(items "$work/fresh")" = 80 ] || fail "a looked-at fresh device has $(items "$work/fresh") items, not the sample's 80"
while IFS=$'\t' read -r device_path file target; do
  cmp -s "$file" "$work/fresh$device_path" || fail "$target is not installed at $device_path"
  [ "$("$prepare" --installed "$target" "$work/fresh")" = "$work/fresh$device_path" ] ||
    fail "--installed does not say where $target is"
done <"$list"
[ -x "$work/fresh/Program Files/Vesperon/vesperon.exe" ] || fail "the installed vesperon cannot run"

# Prepared again: nothing is copied anew; a changed file is replaced.
vesperon="$work/fresh/Program Files/Vesperon/vesperon.exe"
inode=$(stat -c %i "$vesperon")
"$prepare" "$work/fresh" >/dev/null || fail "preparing a prepared device"
[ "$(stat -c %i "$vesperon")" = "$inode" ] || fail "an installed file that was the same was copied again"
echo "an older vesperon" >"$vesperon"
"$prepare" "$work/fresh" >/dev/null || fail "preparing a device with an older program"
cmp -s "$PPC_BUILD_DIR/search/vesperon" "$vesperon" || fail "an older program was not replaced"
[ -z "$(find "$work/fresh" -name '.installing.*')" ] || fail "a copy in the making was left behind"

# A store left empty (by a program that only opened it) gets the sample too.
mkdir "$work/emptied"
"$pim" --root "$work/emptied" add task --subject gone >/dev/null
"$pim" --root "$work/emptied" delete 1
"$prepare" "$work/emptied" >/dev/null || fail "preparing an empty store"
[ "$(items "$work/emptied")" = 80 ] || fail "an empty store has $(items "$work/emptied") items, not 80"

# The user's own items and registry are never added to or replaced, and the
# programs go into the folders the device already has, whatever their case.
mkdir -p "$work/own/program files/VESPERON"
"$pim" --root "$work/own" add contact --first Own --last Person >/dev/null
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\WebIS\\PocketInformant]\r\n"PIToolsLoc"="\\\\Windows\\\\Own.dll"\r\n' \
  | iconv -f UTF-8 -t UTF-16 >"$work/own/registry.reg"
before=$(cksum <"$work/own/pim.vol")
registry=$(cksum <"$work/own/registry.reg")
"$prepare" "$work/own" >/dev/null || fail "preparing a device with items"
[ "$("$pim" --root "$work/own" list)" = "$(printf '1\tcontact\tOwn Person')" ] || fail "the user's store changed"
[ "$(cksum <"$work/own/pim.vol")" = "$before" ] || fail "the user's store file was rewritten"
[ "$(cksum <"$work/own/registry.reg")" = "$registry" ] || fail "the user's registry was rewritten"
[ -f "$work/own/program files/VESPERON/vesperon.exe" ] || fail "vesperon is not in the device's own folder"
[ ! -e "$work/own/Program Files" ] || fail "a second program folder was made beside the device's own"

# A link on the way is never followed: nothing lands outside the device.
mkdir "$work/linked" "$work/elsewhere"
ln -s "$work/elsewhere" "$work/linked/Program Files"
if "$prepare" "$work/linked" >/dev/null 2>"$work/errors"; then fail "a device whose program folder is a link was prepared"; fi
grep -q 'symbolic link' "$work/errors" || fail "no message for a link: $(cat "$work/errors")"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "a file was installed through a link"

# A damaged store stops the preparation with pim's message and stays as it was.
mkdir "$work/damaged"
head -c 8192 /dev/zero | tr '\0' x >"$work/damaged/pim.vol"
before=$(cksum <"$work/damaged/pim.vol")
if "$prepare" "$work/damaged" >/dev/null 2>"$work/errors"; then fail "a damaged store was taken as empty"; fi
grep -q '^pim: ' "$work/errors" || fail "no message for a damaged store: $(cat "$work/errors")"
[ "$(cksum <"$work/damaged/pim.vol")" = "$before" ] || fail "the damaged store was written to"

[ "$failures" = 0 ]
