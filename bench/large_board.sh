#!/usr/bin/env bash
# The maintenance jobs on a large board against their yardsticks, measured
# in the same run: makes a board with the project's generator (1,000,000
# users, 50 conferences, 10% deleted by default), then runs each job
# headless (build/bin/board_jobs_bench) and its yardstick in turn, several
# times, and prints every figure with the ratio and the job's peak memory.
#
#   bench/large_board.sh                 (USERS=1000000 RUNS=3)
#   USERS=10000 RUNS=5 bench/large_board.sh
#
# BENCH_DIR: where the board is made (default: a new directory under
# /var/tmp, removed at the end; a given one is kept). PURGE_DATE and
# PURGE_LEVEL: the purge's answers (default 040194 and 30, which removes about 42% of the users).
#
# Jobs and yardsticks:
#   index   menu item 2                              cp USERS
#   pack    item 3 with its index rebuild            cp of the three user files, then sync of the copies
#   pack-copy  the pack's own part: its copy, one flush of each new file and
#           the index sort, without the backups and renames   the same
#   purge   item 4 with its index rebuild            the same
#   search  Alt-S text search, hit in the last record  grep -c -a -F on USERS
#   lookup  name lookup of the last entry of the largest index file   (goal: 20 ms)
#   list    user list [L], 2,000 names               (goal: 1,000 names a second)
#   update  lmcfg's user-file update, 38 -> 50 conferences   cp of USERS and the new lmextusr
#
# Builds nothing: run it after ./dev build.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
users=${USERS:-1000000}
runs=${RUNS:-3}
purge_date=${PURGE_DATE:-040194}
purge_level=${PURGE_LEVEL:-30}
jobs_bin="$here/build/bin/board_jobs_bench"
mkboard="$here/build/bin/mkboard"
for program in "$jobs_bin" "$mkboard"; do
  if [ ! -x "$program" ]; then
    echo "large_board: $program is missing (build first)" >&2
    exit 2
  fi
done

if [ -n "${BENCH_DIR:-}" ]; then
  work=$BENCH_DIR
  mkdir -p "$work"
else
  work=$(mktemp -d /var/tmp/lumora-large.XXXXXX)
  trap 'rm -rf "$work"' EXIT
fi
board="$work/board"
update_board="$work/update"
pristine="$work/pristine"
copies="$work/copies"

now_ns() { date +%s%N; }
seconds_since() { awk -v a="$1" -v b="$(now_ns)" 'BEGIN { printf "%.4f", (b - a) / 1e9 }'; }
field() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p" <<<"$2"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "Making a board of $users users in $board ..."
rm -rf "$board" "$update_board" "$pristine" "$copies"
started=$(now_ns)
"$mkboard" "$board" --users "$users" --conferences 50 --deleted-percent 10 --seed 1 >/dev/null
echo "  made in $(seconds_since "$started") s"

# The co-sysop bitmap is where SRCONFIG line 138 says (a C:\ path).
bbs="$board/BBS"
srconfig=$(find "$bbs" -maxdepth 1 -iname srconfig | head -1)
cosysop_dos=$(sed -n '138p' "$srconfig" | tr -d '\r')
cosysop="$board/$(sed 's/^[A-Za-z]://; s/^\\//; s/\\/\//g' <<<"$cosysop_dos")"
users_file=$(find "$bbs" -maxdepth 1 -iname users | head -1)
ext_file=$(find "$bbs" -maxdepth 1 -iname lmextusr | head -1)
user_files=("$users_file" "$cosysop" "$ext_file")

# The search's target: a text that only the last record holds (its city).
token="ZQXJ LASTHIT"
printf '%s' "$token" | dd of="$users_file" bs=1 seek=$(((users - 1) * 400 + 25)) conv=notrunc status=none

mkdir -p "$pristine"
for f in "${user_files[@]}"; do cp "$f" "$pristine/"; done
restore() {
  for f in "${user_files[@]}"; do cp "$pristine/$(basename "$f")" "$f"; done
  find "$bbs" -maxdepth 1 \( -iname 'users.bak' -o -iname 'cosys.bak' -o -iname 'users.old' -o -iname '*.$$$' \
    -o -iname 'users.tmp' -o -iname '*.bk$' \) -delete
  sync
}
# lmcfg's update works on a board of its own: USERS only, at 38 conferences.
mkdir -p "$update_board/BBS"

declare -A results
note() { results[$1]+="$2"$'\n'; }
run_job() {
  local out
  out=$("$jobs_bin" "$@")
  echo "    $out" >&2
  echo "$out"
}

for run in $(seq 1 "$runs"); do
  echo "Run $run of $runs"

  # index: cp USERS
  rm -rf "$copies"; mkdir -p "$copies"
  t=$(now_ns); cp "$users_file" "$copies/"; yard=$(seconds_since "$t")
  out=$(run_job index "$board")
  note index "$(field seconds "$out") $yard $(field peak_extra_kb "$out") $(field longest_still "$out")"

  for job in pack pack-copy purge; do
    restore
    rm -rf "$copies"; mkdir -p "$copies"
    t=$(now_ns); cp "${user_files[@]}" "$copies/"; sync "$copies"/*; yard=$(seconds_since "$t")
    rm -rf "$copies"
    if [ "$job" != purge ]; then
      out=$(run_job "$job" "$board")
    else
      out=$(run_job purge "$board" "$purge_date" "$purge_level")
    fi
    left=$(( $(stat -c %s "$users_file") / 400 ))
    if [ "$job" = pack-copy ]; then
      # The copy, the flush and the sort, without removing the new files.
      own=$(awk -v c="$(field copy "$out")" -v f="$(field flush "$out")" -v s="$(field sort "$out")" \
        'BEGIN { printf "%.4f", c + f + s }')
      note $job "$own $yard $(field peak_extra_kb "$out") copy=$(field copy "$out") flush=$(field flush "$out") sort=$(field sort "$out")"
    else
      note $job "$(field seconds "$out") $yard $(field peak_extra_kb "$out") $(field longest_still "$out") $left"
    fi
  done
  restore
  "$jobs_bin" index "$board" >/dev/null

  # search: grep -c -a -F
  t=$(now_ns); grep -c -a -F "$token" "$users_file" >/dev/null; yard=$(seconds_since "$t")
  out=$(run_job search "$board" "$token")
  note search "$(field seconds "$out") $yard $(field peak_extra_kb "$out") - $(field found "$out")"

  # lookup: the last entry of the largest index file
  largest=$(find "$bbs" -maxdepth 1 -iname 'pcbndx.?' -printf '%s %p\n' | sort -n | tail -1 | cut -d' ' -f2)
  entries=$(( $(stat -c %s "$largest") / 27 ))
  name=$(tail -c 25 "$largest" | sed 's/ *$//')
  out=$(run_job lookup "$board" "$name")
  note lookup "$(field seconds "$out") - $(field peak_extra_kb "$out") - $entries"

  out=$(run_job list "$board" 2000)
  note list "$(field list_seconds "$out") - $(field peak_extra_kb "$out") - $(field names_per_second "$out")"

  # update: cp of USERS and the new lmextusr
  cp "$pristine/$(basename "$users_file")" "$update_board/BBS/USERS"
  rm -f "$update_board/BBS/lmextusr"
  sync
  out=$(run_job update "$update_board" 38 50)
  rm -rf "$copies"; mkdir -p "$copies"
  t=$(now_ns); cp "$update_board/BBS/USERS" "$update_board/BBS/lmextusr" "$copies/"; yard=$(seconds_since "$t")
  rm -rf "$copies"
  note update "$(field seconds "$out") $yard $(field peak_extra_kb "$out") $(field longest_still "$out")"
done

echo
echo "$users users, $runs runs (seconds; ratio = job / yardstick; memory = peak beyond the program's start)"
printf '%-8s %-34s %-26s %-8s %-10s %s\n' job "job seconds" "yardstick seconds" ratio "B/user" "longest still / note"
for job in index pack pack-copy purge search lookup list update; do
  while read -r sec yard kb still extra; do
    [ -z "$sec" ] && continue
    r=-
    [ "$yard" != - ] && r=$(ratio "$sec" "$yard")
    per=$(awk -v k="$kb" -v u="$users" 'BEGIN { printf "%.1f", k * 1024 / u }')
    case $job in
      pack | purge) extra="$still s; $extra users left" ;;
      pack-copy) extra="$still $extra" ;;
      search) extra="found record ${extra%% *}" ;;
      lookup) extra="$(awk -v s="$sec" 'BEGIN { printf "%.1f ms", s * 1000 }'), letter file of $extra entries" ;;
      list) extra="$extra names a second" ;;
      *) extra="$still s" ;;
    esac
    printf '%-8s %-34s %-26s %-8s %-10s %s\n' "$job" "$sec" "$yard" "$r" "$per" "$extra"
  done <<<"${results[$job]}"
done
