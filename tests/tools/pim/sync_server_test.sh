#!/usr/bin/env bash
# pim sync with a real CalDAV server: Radicale on 127.0.0.1 with a storage of
# its own and no authentication, vdirsyncer syncing the device's folder with
# it and a second desktop's folder standing for another client. An item
# made on the device reaches the server, one deleted on the server leaves
# the device, and one changed on both sides is told as a conflict, both
# versions kept on the server. Skipped (77) without radicale or vdirsyncer,
# unless PPC_PEER_TESTS=required (continuous integration).
set -euo pipefail
pim=$1

for peer in radicale vdirsyncer python3; do
  if ! command -v "$peer" >/dev/null 2>&1; then
    if [ "${PPC_PEER_TESTS:-}" = required ]; then
      echo "FAIL: $peer is missing (scripts/install-dependencies.sh installs it)" >&2
      exit 1
    fi
    echo "SKIP: $peer is missing" >&2
    exit 77
  fi
done

work=$(mktemp -d)
server=
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.log; do echo "--- $log" >&2; tail -n 30 "$log" >&2; done
  exit 1
}

export TZ=Europe/Berlin
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
radicale --server-hosts "127.0.0.1:$port" --auth-type none --rights-type owner_only \
  --storage-filesystem-folder "$work/storage" --logging-level warning >"$work/radicale.log" 2>&1 &
server=$!
for _ in $(seq 100); do
  if python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 0.2)" 2>/dev/null; then break; fi
  kill -0 "$server" 2>/dev/null || fail "radicale did not start"
  sleep 0.1
done

mkdir -p "$work/device/calendar" "$work/desktop" "$work/status"
cat >"$work/config" <<CONFIG
[general]
status_path = "$work/status/"

[pair device]
a = "device_folder"
b = "server"
collections = ["from a", "from b"]

[pair desktop]
a = "desktop_folder"
b = "server"
collections = ["from b"]

[storage device_folder]
type = "filesystem"
path = "$work/device/"
fileext = ".ics"

[storage desktop_folder]
type = "filesystem"
path = "$work/desktop/"
fileext = ".ics"

[storage server]
type = "caldav"
url = "http://127.0.0.1:$port/"
username = "user"
password = "password"
CONFIG
vdir() { { yes || true; } | vdirsyncer -c "$work/config" "$@" >>"$work/vdirsyncer.log" 2>&1 || fail "vdirsyncer $*"; }
device() { "$pim" --root "$work/root" "$@"; }
sync_device() { device sync --calendar "$work/device/calendar" --tasks "$work/device/calendar" "$@"; }
on_server() { cat "$work"/storage/collection-root/user/calendar/*.ics 2>/dev/null; }

device add appointment --subject "Made on the device" --start 2027-02-11T12:00 >/dev/null
device add appointment --subject "Deleted on the server" --start 2027-02-12T12:00 >/dev/null
both=$(device add appointment --subject "Lunch" --start 2027-02-13T12:00)
sync_device >"$work/pim.log" || fail "the first pim sync"
vdir discover
vdir sync device
vdir sync desktop
on_server | grep -q "SUMMARY:Made on the device" || fail "the device's item is not on the server"
[ "$(on_server | grep -c '^BEGIN:VEVENT')" = 3 ] || fail "the server does not hold the device's 3 items"

# The other desktop deletes one and changes another; the device changes it too.
deleted=$(grep -l "SUMMARY:Deleted on the server" "$work"/desktop/calendar/*.ics)
rm "$deleted"
changed=$(grep -l "SUMMARY:Lunch" "$work"/desktop/calendar/*.ics)
sed -i 's/^SUMMARY:Lunch/SUMMARY:Lunch at the desk/' "$changed"
vdir sync desktop
device edit "$both" --subject "Lunch on the device"
vdir sync device
sync_device >"$work/pim.log" || fail "the second pim sync"
grep -q "conflict: .*subject changed on both sides: both kept" "$work/pim.log" || fail "no conflict told: $(cat "$work/pim.log")"
device list calendar >"$work/list.log"
grep -q "Deleted on the server" "$work/list.log" && fail "the item deleted on the server is still on the device"
grep -q "Lunch on the device" "$work/list.log" || fail "the device's version is gone from the device"
grep -q "Lunch at the desk" "$work/list.log" || fail "the desktop's version is not kept on the device"
vdir sync device
server_items=$(on_server)
grep -q "SUMMARY:Lunch on the device" <<<"$server_items" || fail "the device's version is not on the server"
grep -q "SUMMARY:Lunch at the desk" <<<"$server_items" || fail "the desktop's version is not on the server"
grep -q "SUMMARY:Deleted on the server" <<<"$server_items" && fail "the deleted item came back to the server"
[ "$(grep -c '^BEGIN:VEVENT' <<<"$server_items")" = 3 ] || fail "the server holds $(grep -c '^BEGIN:VEVENT' <<<"$server_items") items, not 3"
# In step: another round moves nothing.
sync_device >"$work/pim.log"
grep -q "to the store: 0 added, 0 changed, 0 deleted, 0 conflicts" "$work/pim.log" || fail "a settled sync moved: $(cat "$work/pim.log")"
echo "pim sync through vdirsyncer with Radicale: in step"
