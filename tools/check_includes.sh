#!/usr/bin/env bash
# Checks the include graph of the source tree:
#   - an include points down the layers, never up:
#       platform < common < ui < config, maint < tools, fuzz, bench < tests
#   - config (lmcfg) and maint (lmrasm) never include each other;
#   - no two rooms include each other (a room is a header and its .cpp:
#     a.cpp including b.h while b.cpp includes a.h is a loop too).
# Prints one line per fault and exits 1 when there is one.
# Usage: tools/check_includes.sh [SOURCE_DIR]
set -euo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
cd "$root"

rank() {
  case "$1" in
    platform) echo 0 ;;
    common) echo 1 ;;
    ui) echo 2 ;;
    config | maint) echo 3 ;;
    tools | fuzz | bench) echo 4 ;;
    tests) echo 5 ;;
    *) echo -1 ;;
  esac
}

# Every project include as "FROM TO", FROM and TO the paths without their
# extension (the room), from the quoted includes naming a folder of the tree.
edges=$(
  find platform common ui config maint tools fuzz bench tests -type f \( -name '*.cpp' -o -name '*.h' \) |
    sort |
    while IFS= read -r file; do
      sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" |
        while IFS= read -r included; do
          echo "${file%.*} ${included%.*} $file $included"
        done
    done
)

faults=0
declare -A seen=()
while read -r from to file included; do
  [ -n "$from" ] || continue
  fromLayer=${from%%/*}
  toLayer=${to%%/*}
  toRank=$(rank "$toLayer")
  [ "$toRank" -ge 0 ] || continue  # not a folder of the tree (a system header)
  fromRank=$(rank "$fromLayer")
  if [ "$toRank" -gt "$fromRank" ]; then
    echo "$file: includes $included, a layer above ($toLayer over $fromLayer)"
    faults=$((faults + 1))
  elif [ "$fromLayer" != "$toLayer" ] && [ "$fromRank" -eq 3 ] && [ "$toRank" -eq 3 ]; then
    echo "$file: includes $included (config and maint never include each other)"
    faults=$((faults + 1))
  fi
  [ "$from" != "$to" ] && seen["$from $to"]="$file includes $included"
done <<<"$edges"

for edge in "${!seen[@]}"; do
  from=${edge% *}
  to=${edge#* }
  if [[ "$from" < "$to" ]] && [ -n "${seen["$to $from"]:-}" ]; then
    echo "include loop: ${seen[$edge]}; ${seen["$to $from"]}"
    faults=$((faults + 1))
  fi
done

if [ "$faults" -gt 0 ]; then
  echo "check_includes: $faults fault(s)" >&2
  exit 1
fi
echo "check_includes: no include points up a layer, none between config and maint, no two rooms include each other"
