#!/usr/bin/env bash
# Kills the board's file-replacing jobs at random moments and counts what
# each kill left once the recovery of the next start has run: every user
# file and index file old, every one new, or a mix (the fault this guards
# against). For each job the board is made afresh with the project's own
# generator, the job runs uninterrupted to learn its duration D and the
# files it leaves, and then each of the KILLS runs is sent SIGKILL after a
# uniformly random time in [0, D] (in [F x D, D] with KILL_FROM=F, to aim
# the kills at the end of the jobs, where the files are replaced).
#
#   tools/kill_campaign.sh [KILLS] [USERS] [JOB...]
#
# KILLS defaults to 100, USERS to 200000, the jobs to pack purge index
# update (lmcfg's user-file update from 38 to 45 conferences); import
# (lmcfg import adding 7 conferences to 38) and save (lmcfg's screen save
# after 7 conferences were added) also count SRCONFIG, its backups,
# LMCONF.@@@ and lmconf.sec among the files. Needs
# build/bin/mkboard and build/bin/crash_job (./dev build; LUMORA_BIN names
# another directory holding them). Exit code 1 when
# any kill left a mix.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin="${LUMORA_BIN:-$here/build/bin}"
kills=${1:-100}
from=${KILL_FROM:-0}
users=${2:-200000}
shift $(( $# > 2 ? 2 : $# ))
jobs=("$@")
[ ${#jobs[@]} -eq 0 ] && jobs=(pack purge index update)
for tool in mkboard crash_job; do
  [ -x "$bin/$tool" ] || { echo "kill_campaign: $bin/$tool is missing: run ./dev build" >&2; exit 2; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/lmkill.XXXXXX")
trap 'rm -rf "$work"' EXIT

user_files=(users COSYSOP.BIT lmextusr)
for l in {A..Z}; do user_files+=("pcbndx.$l"); done
# The screen save does not replace LMCONF.@@@: the chooser writes each
# conference as it is left, before the save.
save_files=(SRCONFIG SRCONFIG.OLD srconfig.bak lmconf.sec)
files=("${user_files[@]}")

# One line: a checksum per file ("-" for a missing one).
state_of() {
  local dir=$1 f
  for f in "${files[@]}"; do
    if [ -f "$dir/BBS/$f" ]; then cksum < "$dir/BBS/$f" | cut -d' ' -f1; else echo -; fi
  done | tr '\n' ' '
}

# old, new, or mixed, comparing the state with the two reference states.
classify() {
  local now=($1) old=($2) new=($3) i isOld=1 isNew=1
  for i in "${!now[@]}"; do
    [ "${now[$i]}" = "${old[$i]}" ] || isOld=0
    [ "${now[$i]}" = "${new[$i]}" ] || isNew=0
    if [ "${now[$i]}" != "${old[$i]}" ] && [ "${now[$i]}" != "${new[$i]}" ]; then echo mixed; return; fi
  done
  if [ $isOld = 1 ]; then echo old; elif [ $isNew = 1 ]; then echo new; else echo mixed; fi
}

now_s() { date +%s.%N; }

status=0
for job in "${jobs[@]}"; do
  confs=45
  files=("${user_files[@]}")
  case $job in
    update) confs=38 ;;
    import) confs=38; files+=("${save_files[@]}" LMCONF.@@@) ;;
    save) confs=38; files+=("${save_files[@]}") ;;
  esac
  # A fresh directory: files an earlier board left (lmextusr of a board with
  # more conferences) would change the job.
  rm -rf "$work/pristine"
  "$bin/mkboard" "$work/pristine" --users "$users" --conferences "$confs" --seed 7 --deleted-percent 10 >/dev/null
  case $job in
    index)
      # Index files of an earlier user file, so that every one changes.
      for l in {A..Z}; do printf 'stale %s' "$l" > "$work/pristine/BBS/pcbndx.$l"; done ;;
    update|import|save)
      # Flags of conferences 38 and 39 set, so that the USERS pass changes
      # every record.
      python3 - "$work/pristine/BBS/users" <<'PY'
import sys
p = sys.argv[1]
data = bytearray(open(p, 'rb').read())
for start in range(0, len(data) - 399, 400):
    for offset in (197, 202, 207):
        data[start + offset] |= 0xC0
open(p, 'wb').write(data)
PY
      ;;
  esac
  old=$(state_of "$work/pristine")
  # D is the longest of three uninterrupted runs, so that the kills cover
  # the whole job even when a run is slower than the others.
  duration=0
  for ((r = 0; r < 3; r++)); do
    rm -rf "$work/run"; cp -a "$work/pristine" "$work/run"
    t0=$(now_s)
    "$bin/crash_job" "$work/run" "$job" >/dev/null 2>&1
    t1=$(now_s)
    duration=$(echo "t = $t1 - $t0; if (t > $duration) t else $duration" | bc -l)
  done
  new=$(state_of "$work/run")
  declare -A count=([old]=0 [new]=0 [mixed]=0)
  finished=0 recoveries=0
  for ((k = 1; k <= kills; k++)); do
    rm -rf "$work/run"; cp -a "$work/pristine" "$work/run"
    delay=$(echo "$duration * ($from + (1 - $from) * $RANDOM / 32767)" | bc -l)
    "$bin/crash_job" "$work/run" "$job" >/dev/null 2>&1 &
    pid=$!
    sleep "$delay"
    if kill -9 "$pid" 2>/dev/null; then :; else finished=$((finished + 1)); fi
    wait "$pid" 2>/dev/null || true
    said=$("$bin/crash_job" "$work/run" recover)
    [ "$said" = "nothing to recover" ] || recoveries=$((recoveries + 1))
    result=$(classify "$(state_of "$work/run")" "$old" "$new")
    count[$result]=$((count[$result] + 1))
    [ "$result" = mixed ] && { status=1; echo "  kill $k after ${delay}s: mixed ($said)"; }
  done
  printf '%-7s %d users, job %.2f s, %d kills: %d old, %d new, %d mixed (%d ended before the kill, %d recoveries)\n' \
    "$job" "$users" "$duration" "$kills" "${count[old]}" "${count[new]}" "${count[mixed]}" "$finished" "$recoveries"
  unset count
done
exit $status
