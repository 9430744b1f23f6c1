#!/usr/bin/env bash
# The device at rest in a real window: vesperon on a device with its shell,
# shown on an X server of its own (Xvfb), left idle; prints each process's
# resident memory, threads, wake-ups a second (voluntary context switches of
# all its threads) and CPU over the idle time.
# Usage: bench/window_idle.sh [SECONDS]   (default 10; the build is PPC_BUILD_DIR, default build/)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${PPC_BUILD_DIR:-$top/build}
seconds=${1:-10}
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-dependencies.sh installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A free display number, and the X server on it.
number=80
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=":$number"
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$number" ] && break; sleep 0.05; done

export PPC_ROOT=$work/device
PPC_BUILD_DIR=$build "$top/scripts/prepare-device" "$PPC_ROOT" >/dev/null
vesperon=$(PPC_BUILD_DIR=$build "$top/scripts/prepare-device" --installed vesperon "$PPC_ROOT")
shell=$(PPC_BUILD_DIR=$build "$top/scripts/prepare-device" --installed shell "$PPC_ROOT" 2>/dev/null || true)
[ -n "$shell" ] || { echo "the build installs no shell on the device" >&2; exit 1; }
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
PPC_DISPLAY=window PPC_SCALE=${PPC_SCALE:-2} "$vesperon" >"$work/vesperon.log" 2>&1 &
program=$!
pids+=("$program")
xdotool search --sync --onlyvisible --name "." >/dev/null
sleep 2  # the first frames drawn, the store read: the device at rest
device_pid=$(pgrep -n -f "^$shell" || true)

# Sums over the process's threads: voluntary context switches, and CPU ticks.
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { s += $2 } END { print s + 0 }'; }
ticks() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' /proc/"$1"/stat; }
field() { awk -v name="$2:" '$1 == name { print $2 }' /proc/"$1"/status; }

names=(vesperon)
watched=("$program")
if [ -n "$device_pid" ]; then names+=(shell32); watched+=("$device_pid"); fi
declare -A before_switches before_ticks
for pid in "${watched[@]}"; do before_switches[$pid]=$(switches "$pid"); before_ticks[$pid]=$(ticks "$pid"); done
sleep "$seconds"
hertz=$(getconf CLK_TCK)
printf '%-9s %10s %8s %16s %8s\n' process "RSS (MB)" threads "wake-ups/s" "CPU %"
for index in "${!watched[@]}"; do
  pid=${watched[$index]}
  woken=$(( $(switches "$pid") - before_switches[$pid] ))
  used=$(( $(ticks "$pid") - before_ticks[$pid] ))
  awk -v name="${names[$index]}" -v rss="$(field "$pid" VmRSS)" -v threads="$(field "$pid" Threads)" \
      -v woken="$woken" -v used="$used" -v seconds="$seconds" -v hertz="$hertz" \
      'BEGIN { printf "%-9s %10.1f %8d %16.1f %8.2f\n", name, rss / 1024, threads, woken / seconds, 100 * used / hertz / seconds }'
done
