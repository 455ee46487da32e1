#!/usr/bin/env bash
# lmrasm's user commands on a large board against their yardsticks, each
# measured in the same run, several times, with min / median / max and the
# ratio of the medians. The machine may be shared: the figures are noisy,
# which is why every run measures its yardstick beside the command.
#
#   bench/user_commands.sh                (USERS=1000000 RUNS=5)
#   USERS=100000 RUNS=3 bench/user_commands.sh
#
# Commands and yardsticks (goal):
#   show     user show NAME (the last entry of the largest index file)
#                                              lmrasm --version      (1.5x)
#   list     users list --where 'level<20' > /dev/null
#                                              grep -c over USERS    (1.5x)
#   export   users export FILE (CSV and JSON)  cp of the user files  (3x)
#   import   users import FILE (CSV and JSON)  cp of the user files  (3x)
#                                              and, as the import flushes its
#                                              files, cp with a sync of the copies
# The import is checked to give USERS back byte for byte.
#
# BENCH_DIR: where the board is made (default: a new directory under
# /var/tmp, removed at the end). Builds nothing: run it after ./dev build.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
users=${USERS:-1000000}
runs=${RUNS:-5}
lmrasm="$here/build/bin/lmrasm"
# shellcheck source=bench/board_setup.sh
. "$here/bench/board_setup.sh"
bench_programs user_commands "$lmrasm" "$here/build/bin/mkboard"
bench_work lumora-users

echo "Making a board of $users users in $board ..."
rm -rf "$board"
bench_make_board "$board" "$users"
bench_user_files "$board"
export LUMORA_DRIVES="C=$board"
home='C:\BBS'
largest=$(bench_largest_index)
name=$(tail -c 25 "$largest" | sed 's/ *$//')
# The programs start on the board's drive.
cd "$bbs"
# A warm cache for every command and yardstick alike.
cat "${user_files[@]}" "$largest" >/dev/null

declare -A times
add() { times[$1]+="$2 "; }
time_of() {  # command...; prints seconds
  local t
  t=$(now_ns)
  # Not to /dev/null: GNU grep stops at the first match when it writes there.
  if ! "$@" >"$work/stdout"; then
    echo "user_commands: failed: $*" >&2
    kill $$
  fi
  seconds_since "$t"
}

cp "$users_file" "$work/users.pristine"
for run in $(seq 1 "$runs"); do
  echo "Run $run of $runs"
  add version "$(time_of "$lmrasm" --version)"
  add show "$(time_of "$lmrasm" user show "$name" --home "$home")"
  add grep "$(time_of grep -c -a -F WILSON "$users_file")"
  add list "$(time_of "$lmrasm" users list --where 'level<20' --home "$home")"
  rm -rf "$copies"; mkdir -p "$copies"
  add cp "$(time_of cp "${user_files[@]}" "$copies/")"
  rm -rf "$copies"; mkdir -p "$copies"
  # The import flushes what it writes to the disk (crash safety), cp does
  # not: the same copy with a sync of the copies, for comparison.
  add cp+sync "$(time_of sh -c 'cp "$@" "$0"/ && sync "$0"/*' "$copies" "${user_files[@]}")"
  rm -rf "$copies"
  for format in csv json; do
    add "export-$format" "$(time_of "$lmrasm" users export "$work/users.$format" --home "$home")"
    add "import-$format" "$(time_of "$lmrasm" users import "$work/users.$format" --home "$home")"
    cmp -s "$users_file" "$work/users.pristine" || { echo "user_commands: import of $format changed USERS" >&2; exit 1; }
  done
done

stats() { tr ' ' '\n' <<<"$*" | sed '/^$/d' | bench_stats; }  # values... -> "min median max"
echo
echo "$users users, $runs runs; seconds as min / median / max; ratio of the medians (noisy on a shared machine)"
printf '%-12s %-26s %-10s %-26s %-7s %s\n' command seconds yardstick seconds ratio goal
row() {  # command yardstick goal
  read -r cmin cmed cmax <<<"$(stats ${times[$1]})"
  read -r ymin ymed ymax <<<"$(stats ${times[$2]})"
  printf '%-12s %-26s %-10s %-26s %-7s %s\n' "$1" "$cmin / $cmed / $cmax" "$2" "$ymin / $ymed / $ymax" \
    "$(awk -v a="$cmed" -v b="$ymed" 'BEGIN { printf "%.2f", a / b }')" "$3"
}
row show version 1.5
row list grep 1.5
row export-csv cp 3
row import-csv cp 3
row import-csv cp+sync -
row export-json cp 3
row import-json cp 3
row import-json cp+sync -
echo "export sizes: $(stat -c '%n %s' "$work/users.csv" "$work/users.json" | tr '\n' ' ')"
