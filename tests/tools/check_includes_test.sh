#!/usr/bin/env bash
# tools/check_includes.sh on small trees: a sound one passes; an include up
# a layer, one between config and maint, and two rooms including each other
# each fail with a line naming the file.
set -euo pipefail
check=${1:?usage: check_includes_test.sh tools/check_includes.sh}
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

fresh() {
  rm -rf "${tree:?}"/*
  mkdir -p "$tree"/{platform,common,ui,config,maint,tools,fuzz,bench,tests}
  printf '#include "platform/a.h"\n#include <string>\n' >"$tree/common/b.h"
  printf '#include "common/b.h"\n' >"$tree/maint/c.cpp"
  printf '#include "maint/c.h"\n#include "config/d.h"\n' >"$tree/tests/t.cpp"
  : >"$tree/platform/a.h"
}

# expect WHAT PATTERN: the check fails and prints PATTERN.
expect() {
  local out
  if out=$("$check" "$tree" 2>&1); then
    echo "FAIL: $1 passed the check" >&2
    exit 1
  fi
  grep -q -- "$2" <<<"$out" || { echo "FAIL: $1: no line matching '$2' in: $out" >&2; exit 1; }
}

fresh
"$check" "$tree" >/dev/null || { echo "FAIL: a sound tree fails the check" >&2; exit 1; }

fresh
printf '#include "ui/e.h"\n' >>"$tree/common/b.h"
expect "common including ui" "common/b.h: includes ui/e.h, a layer above"

fresh
printf '#include "maint/c.h"\n' >"$tree/config/d.cpp"
expect "config including maint" "config/d.cpp: includes maint/c.h (config and maint never include each other)"

fresh
printf '#include "maint/f.h"\n' >"$tree/maint/c.cpp"
printf '#include "maint/c.h"\n' >"$tree/maint/f.cpp"
expect "two rooms including each other" "include loop: maint/c.cpp includes maint/f.h; maint/f.cpp includes maint/c.h"

echo "check_includes: every fault found"
