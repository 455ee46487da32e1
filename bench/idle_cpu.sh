#!/usr/bin/env bash
# Idle CPU use of a full-screen program: starts it in a detached 80x25 tmux
# session, lets it wait for keys for 10 seconds, and reports the processor
# time it used as a percentage of one core. Exits non-zero above 1%.
#
#   bench/idle_cpu.sh [PROGRAM [ARGS...]]     (default: build/bin/keytest)
#
# IDLE_KEYS: tmux key names sent once the screen is drawn, to measure the
# program idling somewhere else than its first screen, for example
#   IDLE_KEYS=b bench/idle_cpu.sh build/bin/lmcfg    (a field of screen [B])
# The program runs in a scratch directory. lmrasm and lmcfg need a board to
# start on: for them (or any program when IDLE_BOARD=1) a small board is
# made there with build/bin/mkboard, drive C: is mapped to it and the
# program starts in C:\BBS.
# The measurement fails when the program is no longer running at its end.
#
# Builds nothing: run it after the build.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program=${1:-"$here/build/bin/keytest"}
[ $# -gt 0 ] && shift
[ -e "$program" ] && program=$(realpath "$program")
seconds=10
limit_percent=1

if ! command -v tmux >/dev/null; then
  echo "idle_cpu: tmux is not installed" >&2
  exit 2
fi
if [ ! -x "$program" ]; then
  echo "idle_cpu: $program is not an executable program (build first)" >&2
  exit 2
fi

board=0
case "$(basename "$program")" in lmrasm | lmcfg) board=1 ;; esac
[ -n "${IDLE_BOARD:-}" ] && board=1

socket="lumora-idle-$$"
tmux_() { env -u TMUX LANG=C.UTF-8 LC_ALL=C.UTF-8 tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
  local path
  path=$(tmux_ display-message -p '#{socket_path}' 2>/dev/null || true)
  tmux_ kill-server 2>/dev/null || true
  if [ -n "$path" ]; then rm -f "$path"; fi
}
scratch=$(mktemp -d)
trap 'cleanup; rm -rf "$scratch"' EXIT

start_dir=$scratch
drive_env=()
if [ "$board" = 1 ]; then
  if [ ! -x "$here/build/bin/mkboard" ]; then
    echo "idle_cpu: $here/build/bin/mkboard is missing (build first)" >&2
    exit 2
  fi
  "$here/build/bin/mkboard" "$scratch" --users 300 >/dev/null
  start_dir="$scratch/BBS"
  drive_env=(-e "LUMORA_DRIVES=C=$scratch")
fi

command_line="exec $(printf '%q ' "$program" "$@")"
tmux_ start-server \; set-option -g default-terminal tmux-256color \; \
  new-session -d -s idle -x 80 -y 25 -c "$start_dir" -e LANG=C.UTF-8 -e LUMORA_QUIET=1 "${drive_env[@]}" \
  "$command_line"
pid=$(tmux_ display-message -p -t idle '#{pane_pid}')

# Wait (up to 10 s) until the program has drawn its screen.
for _ in $(seq 1 500); do
  if tmux_ capture-pane -p -t idle 2>/dev/null | grep -q '[^[:space:]]'; then break; fi
  sleep 0.02
done
if [ -n "${IDLE_KEYS:-}" ]; then
  # shellcheck disable=SC2086
  tmux_ send-keys -t idle ${IDLE_KEYS}
  sleep 1
fi
if ! kill -0 "$pid" 2>/dev/null; then
  echo "idle_cpu: $program ended before the measurement" >&2
  exit 2
fi

# utime + stime in clock ticks: fields 14 and 15 of /proc/PID/stat, counted
# after the command name (which may hold blanks) in parentheses.
cpu_ticks() {
  local stat
  if [ ! -r "/proc/$1/stat" ]; then
    echo "idle_cpu: $program (pid $1) is no longer running" >&2
    exit 2
  fi
  stat=$(<"/proc/$1/stat")
  stat=${stat##*) }
  read -r -a fields <<<"$stat"
  echo $((fields[11] + fields[12]))
}

ticks_per_second=$(getconf CLK_TCK)
before=$(cpu_ticks "$pid") || exit 2
start_ns=$(date +%s%N)
sleep "$seconds"
after=$(cpu_ticks "$pid") || exit 2
end_ns=$(date +%s%N)
if ! kill -0 "$pid" 2>/dev/null; then
  echo "idle_cpu: $program ended during the measurement" >&2
  exit 2
fi

used_ticks=$((after - before))
elapsed_ns=$((end_ns - start_ns))
# Percent of one core, with two decimals, in integer arithmetic.
hundredths=$((used_ticks * 100 * 100 * 1000000000 / ticks_per_second / elapsed_ns))
percent=$(printf '%d.%02d' $((hundredths / 100)) $((hundredths % 100)))

echo "idle CPU of $(basename "$program") over ${seconds} s: ${percent}% of one core" \
  "(${used_ticks} ticks of 1/${ticks_per_second} s; limit ${limit_percent}%)"
if [ "$hundredths" -gt $((limit_percent * 100)) ]; then
  echo "idle_cpu: above ${limit_percent}%" >&2
  exit 1
fi
