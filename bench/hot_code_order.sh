#!/usr/bin/env bash
# Writes cmake/hot_code.ld, the input sections whose code vesperon runs from
# its start through a search with few hits and one with many to its quit,
# which the device's programs place ahead of the rest of their code: the
# kernel maps a program's code in runs of pages around each one touched, so
# code run scattered among code never run keeps both resident. Run it again
# when the code has changed much; a section it names that no longer exists
# matches nothing, and code it does not name goes after it as before.
# Usage: bench/hot_code_order.sh   (needs valgrind and python3; the build is PPC_BUILD_DIR, default build/)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${PPC_BUILD_DIR:-$top/build}
command -v valgrind >/dev/null || { echo "valgrind is missing (scripts/install-dependencies.sh installs it)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# vesperon linked as the build links it, with a map of where each input section went.
link=$(cd "$build" && ninja -t commands search/vesperon | tail -1)
# The profiled copy is linked without the order: Valgrind takes a program's
# symbols only within its .text section, and the ordered code lies in one
# of its own before it, which left the functions run there unnamed.
link=${link//-Wl,-T,$top\/cmake\/hot_code.ld/}
(cd "$build" && eval "${link/ -o search\/vesperon / -Wl,-Map=$work/map -o $work/vesperon }")

"$build/tools/pim/pim" --root "$work/device" sample --contacts 1000 --appointments 620 --tasks 380 --seed 1 >/dev/null
# Each search is profiled as a user's device runs it, with the glyphs an
# earlier run kept: the code that renders them anew runs once per face.
mkdir -m 700 "$work/runtime"
for query in "555 1234" e; do
  printf 'tap 122 69\ntype %s\ntap 204 69\n' "$query" >"$work/search.script"
  PPC_ROOT=$work/device PPC_DISPLAY=headless PPC_SCRIPT=$work/search.script PPC_TRACE= PPC_SCRIPTS= \
    XDG_RUNTIME_DIR=$work/runtime "$work/vesperon" >/dev/null 2>&1
  PPC_ROOT=$work/device PPC_DISPLAY=headless PPC_SCRIPT=$work/search.script PPC_TRACE= PPC_SCRIPTS= \
    XDG_RUNTIME_DIR=$work/runtime valgrind --tool=callgrind --callgrind-out-file="$work/run.${query// /}" --compress-strings=no --demangle=no "$work/vesperon" \
    >/dev/null 2>&1
done
nm --defined-only "$work/vesperon" >"$work/symbols"

python3 - "$work" "$top/cmake/hot_code.ld" <<'PYTHON'
import bisect, glob, re, sys
work, output = sys.argv[1], sys.argv[2]
# Input sections of code as the map places them: start, size, section, file.
sections, pending = [], None
memory_map = open(work + "/map").read().split("Linker script and memory map", 1)[1]
for line in memory_map.splitlines():
    alone = re.match(r"^ (\.text\S*)\s*$", line)
    if alone:
        pending = alone.group(1)
        continue
    placed = re.match(r"^ (\.text\S*)?\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$", line)
    if placed and (placed.group(1) or pending):
        start, size = int(placed.group(2), 16), int(placed.group(3), 16)
        if start and size:
            sections.append((start, size, placed.group(1) or pending, placed.group(4).strip()))
    pending = None
sections.sort()
starts = [section[0] for section in sections]
# Where each function the runs entered starts.
address = {}
for line in open(work + "/symbols"):
    parts = line.split()
    if len(parts) == 3 and parts[1] in "tTwW":
        address.setdefault(parts[2], int(parts[0], 16))
run = set()
for profile in glob.glob(work + "/run.*"):
    program = None
    for line in open(profile, errors="replace"):
        if line.startswith("ob="):
            program = line[3:].strip()
        elif line.startswith("fn=") and program and program.endswith("/vesperon"):
            run.add(line[3:].strip())
hot = set()
for name in run:
    if name not in address:
        continue
    index = bisect.bisect_right(starts, address[name]) - 1
    if index >= 0 and address[name] < sections[index][0] + sections[index][1]:
        hot.add((sections[index][3], sections[index][2]))

def pattern(file, section):
    member = re.match(r"^(.*\.a)\((.*)\)$", file)
    if member:
        return "*%s:%s(%s)" % (member.group(1).rsplit("/", 1)[-1], member.group(2), section)
    return "*%s(%s)" % (file.rsplit("/", 1)[-1], section)

with open(output, "w") as out:
    out.write("/* The code vesperon runs through a search, ahead of the rest: written by bench/hot_code_order.sh. */\n")
    out.write("SECTIONS\n{\n  .text.run :\n  {\n")
    for file, section in sorted(hot):
        out.write("    %s\n" % pattern(file, section))
    out.write("  }\n}\nINSERT BEFORE .text;\n")
print("%d input sections, %d kB" % (len(hot), sum(s[1] for s in sections if (s[3], s[2]) in hot) // 1024))
PYTHON
