# Sourced by the benchmark scripts that run on a large generated board: the
# check for the built programs, the work directory, the board and its user
# files, and the clock. Expects `here` (the repository root) to be set.

now_ns() { date +%s%N; }
seconds_since() { awk -v a="$1" -v b="$(now_ns)" 'BEGIN { printf "%.4f", (b - a) / 1e9 }'; }
# "min median max" of the numbers on standard input, one a line ("- - -"
# for none).
bench_stats() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) { print "- - -"; exit } m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%s %s %s\n", v[1], m, v[NR] }'; }

# bench_programs SCRIPT PROGRAM...: stops the script when one is not built.
bench_programs() {
  local script=$1 program
  shift
  for program in "$@"; do
    if [ ! -x "$program" ]; then
      echo "$script: $program is missing (build first)" >&2
      exit 2
    fi
  done
}

# bench_work PREFIX: sets `work` to BENCH_DIR (kept) or to a new directory
# under /var/tmp named after PREFIX (removed at the end), and in it `board`
# (where the board is made) and `copies` (for the yardsticks' copies).
bench_work() {
  if [ -n "${BENCH_DIR:-}" ]; then
    work=$BENCH_DIR
    mkdir -p "$work"
  else
    work=$(mktemp -d "/var/tmp/$1.XXXXXX")
    trap 'rm -rf "$work"' EXIT
  fi
  board="$work/board"
  copies="$work/copies"
}

# bench_make_board BOARD USERS: the generator's board of USERS users, 50
# conferences and 10% deleted.
bench_make_board() {
  "$here/build/bin/mkboard" "$1" --users "$2" --conferences 50 --deleted-percent 10 --seed 1 >/dev/null
}

# bench_user_files BOARD: sets `bbs`, `users_file`, `cosysop`, `ext_file`
# and `user_files` (the three). The co-sysop bitmap is where SRCONFIG line
# 138 says (a C:\ path).
bench_user_files() {
  local srconfig cosysop_dos
  bbs="$1/BBS"
  srconfig=$(find "$bbs" -maxdepth 1 -iname srconfig | head -1)
  cosysop_dos=$(sed -n '138p' "$srconfig" | tr -d '\r')
  cosysop="$1/$(sed 's/^[A-Za-z]://; s/^\\//; s/\\/\//g' <<<"$cosysop_dos")"
  users_file=$(find "$bbs" -maxdepth 1 -iname users | head -1)
  ext_file=$(find "$bbs" -maxdepth 1 -iname lmextusr | head -1)
  user_files=("$users_file" "$cosysop" "$ext_file")
}

# bench_largest_index: the largest index file of `bbs`.
bench_largest_index() {
  find "$bbs" -maxdepth 1 -iname 'pcbndx.?' -printf '%s %p\n' | sort -n | tail -1 | cut -d' ' -f2
}
