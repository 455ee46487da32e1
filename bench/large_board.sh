#!/usr/bin/env bash
# The maintenance jobs on a large board against their yardsticks and their
# limits, measured in the same run: makes a board with the project's
# generator (1,000,000 users, 50 conferences, 10% deleted by default), then
# runs each job headless (build/bin/board_jobs_bench), its yardstick and its
# limit in turn, several times, and prints for every job the minimum, median
# and maximum of its seconds, the ratio of the median to its yardstick's and
# to its limit's, and its peak memory per user.
#
#   bench/large_board.sh                 (USERS=1000000 RUNS=3)
#   USERS=10000 RUNS=5 bench/large_board.sh
#
# BENCH_DIR: where the board is made (default: a new directory under
# /var/tmp, removed at the end; a given one is kept). PURGE_DATE and
# PURGE_LEVEL: the purge's answers (default 040194 and 30, which removes about 42% of the users).
#
# The limit of a job is the least time the machine needs for the bytes the
# job must read and write: every page of its input files touched through a
# mapping (board_jobs_bench touch), plus its output's size written past the
# file cache and flushed (board_jobs_bench direct), both measured right
# after the job.
#
# Jobs, yardsticks and what the limit reads / writes:
#   index   menu item 2                  cp USERS           USERS / the index files
#   check   lmrasm check                 cp USERS           USERS and the index files / nothing
#   pack    item 3 with its index rebuild  cp of the three user files, then sync of the copies
#                                                           the user files / the new user and index files
#   pack-copy  the pack's own part: its copy, one flush of each new file and
#           the index sort, without the backups and renames   the same
#   purge   item 4 with its index rebuild  the same as pack
#   search  Alt-S text search, hit in the last record  grep -c -a -F on USERS   USERS / nothing
#   lookup  name lookup of the last entry of the largest index file   (goal: 1 ms)
#                                                           that index file / nothing
#   lookup-short  name lookup of a short text, JOHN (a first name of the
#           generator's, found early in pcbndx.J)          pcbndx.J / nothing
#   list    user list [L], 2,000 names   (goal: 30,000 names a second)
#   update  lmcfg's user-file update, 38 -> 50 conferences   cp of USERS and the new lmextusr
#                                                           USERS / the new lmextusr
#   lmrasm-index, lmrasm-check   the two commands as whole processes, side by
#           side (goal: check within 1.2 times index); index also against
#           cat USERS > /dev/null (goal: within 2.5 times)
#
# Builds nothing: run it after ./dev build.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
users=${USERS:-1000000}
runs=${RUNS:-3}
purge_date=${PURGE_DATE:-040194}
purge_level=${PURGE_LEVEL:-30}
jobs_bin="$here/build/bin/board_jobs_bench"
# shellcheck source=bench/board_setup.sh
. "$here/bench/board_setup.sh"
bench_programs large_board "$jobs_bin" "$here/build/bin/mkboard"
bench_work lumora-large
update_board="$work/update"
pristine="$work/pristine"

field() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p" <<<"$2"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "Making a board of $users users in $board ..."
rm -rf "$board" "$update_board" "$pristine" "$copies"
started=$(now_ns)
bench_make_board "$board" "$users"
echo "  made in $(seconds_since "$started") s"

bench_user_files "$board"

# The search's target: a text that only the last record holds (its city).
token="ZQXJ LASTHIT"
printf '%s' "$token" | dd of="$users_file" bs=1 seek=$(((users - 1) * 400 + 25)) conv=notrunc status=none

mkdir -p "$pristine"
for f in "${user_files[@]}"; do cp "$f" "$pristine/"; done
pristine_files=()
for f in "${user_files[@]}"; do pristine_files+=("$pristine/$(basename "$f")"); done
pack_limit=-
restore() {
  for f in "${user_files[@]}"; do cp "$pristine/$(basename "$f")" "$f"; done
  find "$bbs" -maxdepth 1 \( -iname 'users.bak' -o -iname 'cosys.bak' -o -iname 'users.old' -o -iname '*.$$$' \
    -o -iname 'users.tmp' -o -iname '*.bk$' \) -delete
  sync
}
# lmcfg's update works on a board of its own: USERS only, at 38 conferences.
mkdir -p "$update_board/BBS"

declare -A results
# note JOB "SECONDS YARDSTICK LIMIT PEAK_KB NOTE..."
note() { results[$1]+="$2"$'\n'; }
run_job() {
  local out
  out=$("$jobs_bin" "$@")
  echo "    $out" >&2
  echo "$out"
}
sizes() { local total=0 f; for f in "$@"; do [ -e "$f" ] && total=$((total + $(stat -c %s "$f"))); done; echo "$total"; }
index_files() { find "$bbs" -maxdepth 1 -iname 'pcbndx.?' | sort; }
# limit READ_FILES... -- WRITE_BYTES: touch the files, write the bytes directly.
limit() {
  local files=() bytes t w=0
  while [ "$1" != -- ]; do files+=("$1"); shift; done
  bytes=$2
  t=$(field seconds "$("$jobs_bin" touch "${files[@]}")")
  if [ "$bytes" -gt 0 ]; then w=$(field seconds "$("$jobs_bin" direct "$work/direct.tmp" "$bytes")"); fi
  awk -v a="$t" -v b="$w" 'BEGIN { printf "%.4f", a + b }'
}
user_bytes() { sizes "${user_files[@]}"; }

for run in $(seq 1 "$runs"); do
  echo "Run $run of $runs"

  # index: cp USERS, cat USERS
  rm -rf "$copies"; mkdir -p "$copies"
  t=$(now_ns); cp "$users_file" "$copies/"; yard=$(seconds_since "$t")
  rm -rf "$copies"
  t=$(now_ns); cat "$users_file" >/dev/null; cat_s=$(seconds_since "$t")
  out=$(run_job index "$board")
  mapfile -t idx < <(index_files)
  lim=$(limit "$users_file" -- "$(sizes "${idx[@]}")")
  note index "$(field seconds "$out") $yard $lim $(field peak_extra_kb "$out") cat $cat_s"
  results[cat]+="$cat_s"$'\n'

  # check: cp USERS
  out=$(run_job check "$board")
  lim=$(limit "$users_file" "${idx[@]}" -- 0)
  note check "$(field seconds "$out") $yard $lim $(field peak_extra_kb "$out") $(field problems "$out") problems"

  # The two commands as processes, one after the other.
  t=$(now_ns); (cd "$bbs" && LUMORA_DRIVES="C=$board" "$here/build/bin/lmrasm" index 'C:\BBS' >/dev/null)
  ci=$(seconds_since "$t")
  t=$(now_ns); (cd "$bbs" && LUMORA_DRIVES="C=$board" "$here/build/bin/lmrasm" check 'C:\BBS' >/dev/null) || true
  cc=$(seconds_since "$t")
  note lmrasm-index "$ci $yard - - cat $cat_s"
  note lmrasm-check "$cc $yard - - index $ci"

  for job in pack pack-copy purge; do
    restore
    before=$(user_bytes)
    rm -rf "$copies"; mkdir -p "$copies"
    t=$(now_ns); cp "${user_files[@]}" "$copies/"; sync "$copies"/*; yard=$(seconds_since "$t")
    rm -rf "$copies"
    if [ "$job" != purge ]; then
      out=$(run_job "$job" "$board")
    else
      out=$(run_job purge "$board" "$purge_date" "$purge_level")
    fi
    left=$(( $(stat -c %s "$users_file") / 400 ))
    mapfile -t idx < <(index_files)
    if [ "$job" = pack-copy ]; then
      # The copy, the flush and the sort, without removing the new files;
      # it writes what the pack writes.
      own=$(awk -v c="$(field copy "$out")" -v f="$(field flush "$out")" -v s="$(field sort "$out")" \
        'BEGIN { printf "%.4f", c + f + s }')
      note $job "$own $yard $pack_limit $(field peak_extra_kb "$out") copy=$(field copy "$out") flush=$(field flush "$out") sort=$(field sort "$out")"
    else
      written=$(( $(user_bytes) + $(sizes "${idx[@]}") ))
      lim=$(limit "${pristine_files[@]}" -- "$written")
      [ "$job" = pack ] && pack_limit=$lim
      note $job "$(field seconds "$out") $yard $lim $(field peak_extra_kb "$out") $left users left"
    fi
  done
  restore
  "$jobs_bin" index "$board" >/dev/null

  # search: grep -c -a -F
  t=$(now_ns); grep -c -a -F "$token" "$users_file" >/dev/null; yard=$(seconds_since "$t")
  out=$(run_job search "$board" "$token")
  note search "$(field seconds "$out") $yard $(limit "$users_file" -- 0) $(field peak_extra_kb "$out") found record $(field found "$out")"

  # lookup: the last entry of the largest index file
  largest=$(bench_largest_index)
  entries=$(( $(stat -c %s "$largest") / 27 ))
  name=$(tail -c 25 "$largest" | sed 's/ *$//')
  out=$(run_job lookup "$board" "$name")
  note lookup "$(field seconds "$out") - $(limit "$largest" -- 0) $(field peak_extra_kb "$out") letter file of $entries entries"
  # lookup-short: a short text, found at an entry of its own letter file
  out=$(run_job lookup "$board" JOHN)
  letter_file=$(find "$bbs" -maxdepth 1 -iname 'pcbndx.j' | head -1)
  note lookup-short "$(field seconds "$out") - $(limit "${letter_file:-$largest}" -- 0) $(field peak_extra_kb "$out") $(field position "$out" | sed 's/^/entry /')"

  # 2,000 names, or half the board on a small one: the list ends with the
  # users not marked deleted, and a page asked for past its end would wait.
  names=$(( users < 4000 ? users / 2 : 2000 ))
  out=$(run_job list "$board" "$names")
  note list "$(field list_seconds "$out") - - $(field peak_extra_kb "$out") $(field names_per_second "$out") names a second"

  # update: cp of USERS and the new lmextusr
  cp "$pristine/$(basename "$users_file")" "$update_board/BBS/USERS"
  rm -f "$update_board/BBS/lmextusr"
  sync
  out=$(run_job update "$update_board" 38 50)
  rm -rf "$copies"; mkdir -p "$copies"
  t=$(now_ns); cp "$update_board/BBS/USERS" "$update_board/BBS/lmextusr" "$copies/"; yard=$(seconds_since "$t")
  rm -rf "$copies"
  lim=$(limit "$update_board/BBS/USERS" -- "$(sizes "$update_board/BBS/lmextusr")")
  note update "$(field seconds "$out") $yard $lim $(field peak_extra_kb "$out")"
done

# min median max of a column of numbers
stats() { bench_stats; }
median() { stats | cut -d' ' -f2; }
col() { awk -v c="$1" 'NF { print $c }' <<<"${results[$2]}"; }

echo
echo "$users users, $runs runs (seconds: min / median / max of the job; the yardstick's and the limit's median;"
echo "ratios of the medians; memory = the largest peak beyond the program's start, per user)."
echo "The machine is shared: figures are noisy."
printf '%-13s %-26s %-9s %-9s %-7s %-8s %-8s %s\n' job "job seconds" yardstick limit "x yard" "x limit" "B/user" note
for job in index check lmrasm-index lmrasm-check pack pack-copy purge search lookup lookup-short list update; do
  [ -z "${results[$job]:-}" ] && continue
  read -r lo med hi < <(col 1 "$job" | stats)
  yard=$(col 2 "$job" | grep -v '^-$' | median || true)
  lim=$(col 3 "$job" | grep -v '^-$' | median || true)
  kb=$(col 4 "$job" | grep -v '^-$' | sort -g | tail -1 || true)
  r=-; [ -n "$yard" ] && [ "$yard" != - ] && r=$(ratio "$med" "$yard")
  rl=-; [ -n "$lim" ] && [ "$lim" != - ] && r2=$(ratio "$med" "$lim") && rl=$r2
  per=-; [ -n "$kb" ] && per=$(awk -v k="$kb" -v u="$users" 'BEGIN { printf "%.1f", k * 1024 / u }')
  extra=$(awk 'NF { $1 = $2 = $3 = $4 = ""; sub(/^ +/, ""); print; exit }' <<<"${results[$job]}")
  case $job in
    index | lmrasm-index)
      extra="x cat USERS: $(ratio "$med" "$(printf '%s\n' "${results[cat]}" | grep . | median)") (cat median $(printf '%s\n' "${results[cat]}" | grep . | median) s)" ;;
    lmrasm-check)
      extra="x lmrasm index: $(ratio "$med" "$(col 1 lmrasm-index | median)")" ;;
    lookup | lookup-short) extra="$(awk -v s="$med" 'BEGIN { printf "%.2f ms", s * 1000 }'), $extra" ;;
    list) extra="$(col 5 list | median) names a second (median)" ;;
  esac
  printf '%-13s %-26s %-9s %-9s %-7s %-8s %-8s %s\n' "$job" "$lo / $med / $hi" "${yard:--}" "${lim:--}" "$r" "$rl" "$per" "$extra"
done
