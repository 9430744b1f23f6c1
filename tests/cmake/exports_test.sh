#!/usr/bin/env bash
# A device library's module-definition file turned into its export table:
# decorated names and ordinals as written, free ordinals given in order, and
# every mistake refused with its line.
# Usage: exports_test.sh SOURCE-FOLDER
set -euo pipefail
top=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

# generate NAME TEXT: the table made from TEXT, in $work/NAME.cpp; the
# generator's messages in $work/NAME.errors.
generate() {
  printf '%s' "$2" >"$work/$1.def"
  cmake -DPPC_DEF_INPUT="$work/$1.def" -DPPC_DEF_OUTPUT="$work/$1.cpp" \
    -DPPC_DEF_TABLE_HEADER="$top/platform/libraries/library_table.h" -DPPC_DEF_RESOURCES= \
    -P "$top/cmake/PpcExports.cmake" >"$work/$1.errors" 2>&1
}

generate good $'; a comment\nLIBRARY tools\nEXPORTS\n  First @3 ; after it\n  ?Macro@@YAPAGPBGPAJPAUHWND__@@@Z=MacroA\n  ByNumber=Third @1 NONAME\n  Last PRIVATE\n' ||
  fail "a good file was refused: $(cat "$work/good.errors")"
for row in '{"First", 3, First},' '{"\?Macro@@YAPAGPBGPAJPAUHWND__@@@Z", 2, MacroA},' '{nullptr, 1, Third},' \
  '{"Last", 4, Last},'; do
  grep -qF -- "$row" "$work/good.cpp" || fail "no row $row in: $(cat "$work/good.cpp")"
done

while IFS='|' read -r name text message; do
  if generate "$name" "$(printf '%b' "$text")"; then
    fail "$name was taken"
  # CMake wraps its messages: compared with the lines joined.
  elif ! tr -s ' \n' ' ' <"$work/$name.errors" | grep -qF -- "$message"; then
    fail "$name: no \"$message\" in: $(cat "$work/$name.errors")"
  fi
done <<'CASES'
before|First @1\nEXPORTS\n|:1: an export before EXPORTS
decorated|EXPORTS\n?Macro@@YAPAGPBGPAJPAUHWND__@@@Z @2\n|:2: "?Macro@@YAPAGPBGPAJPAUHWND__@@@Z" is no C function name
twice|EXPORTS\nFirst @1\nSecond @1\n|:3: ordinal 1 is used twice
name-twice|EXPORTS\nFirst\nFirst=Other\n|:3: "First" is exported twice
noname|EXPORTS\nFirst NONAME\n|:2: NONAME needs an ordinal
range|EXPORTS\nFirst @65536\n|:2: ordinal 65536 is not between 1 and 65535
section|DESCRIPTION "tools"\nEXPORTS\n|:1: DESCRIPTION is not used by device libraries
unreadable|EXPORTS\nFirst @one\n|:2: cannot read "First @one"
CASES

[ "$failures" = 0 ]
