#!/usr/bin/env bash
# Measures how many bytes lmcfg writes to the terminal for each character
# typed into a field of screen [B]: a typed key must reach the terminal as a
# small update, not a full redraw. Runs lmcfg in tmux (80x25) on a scratch
# board, records the program's output with pipe-pane, types 40 characters
# into the board name field and reports the bytes per character.
#   bench/typing_bytes.sh [path/to/lmcfg]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$here/build/bin/lmcfg}
board=$(mktemp -d)
log=$board/output.bin
sock=lumora-typing-$$
trap 'tmux -L "$sock" kill-server 2>/dev/null || true; rm -rf "$board"' EXIT

tmux -L "$sock" -f /dev/null new-session -d -s bench -x 80 -y 25 -c "$board" \
  "env LUMORA_DRIVES=C=$board LUMORA_QUIET=1 TERM=xterm-256color LANG=C.UTF-8 '$program'"
wait_for() {
  for _ in $(seq 100); do
    tmux -L "$sock" capture-pane -p -t bench | grep -q "$1" && return 0
    sleep 0.1
  done
  echo "timed out waiting for: $1" >&2
  exit 1
}
wait_for "Conference Information"
tmux -L "$sock" send-keys -t bench b
wait_for "Name of Your BBS"
tmux -L "$sock" send-keys -t bench M-c
sleep 1.2
tmux -L "$sock" pipe-pane -t bench -o "cat >> '$log'"
sleep 0.3
: > "$log"
# The clock on row 25 changes once a second: measure it alone first over the
# same span, then subtract it.
sleep 4
idle=$(stat -c %s "$log")
: > "$log"
typed=40
for _ in $(seq $typed); do
  tmux -L "$sock" send-keys -t bench -l x
  sleep 0.1
done
sleep 0.1
total=$(stat -c %s "$log")
tmux -L "$sock" pipe-pane -t bench
net=$(( total - idle ))
[ $net -lt 0 ] && net=0
per=$(awk -v n="$net" -v t="$typed" 'BEGIN { printf "%.1f", n / t }')
echo "bytes written while idle for 4 s (the clock): $idle"
echo "bytes written for $typed typed characters: $total (net of the clock: $net)"
echo "bytes per typed character: $per"
awk -v p="$per" 'BEGIN { exit (p > 64) }' || { echo "FAIL: more than 64 bytes per character" >&2; exit 1; }
