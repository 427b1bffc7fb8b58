#!/usr/bin/env bash
# Measures, in one run: a clock build drawn in a terminal (no window system) beside tty-clock,
# each alone in an 80x24 terminal of one private tmux server, over 60 seconds that hold a change
# of minute: the bytes each writes to its terminal (tmux pipe-pane), its CPU use and its peak
# memory. tty-clock runs as `tty-clock -c` (hours and minutes, as the clock shows them) and as
# `tty-clock -s -c` (with seconds, as the other benchmarks run it).
# Usage: bench/clock/terminal_vs_tty_clock.sh [vga|ega|cga] [BIN_DIR]   (default: vga, build/release/bin)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../bench_session.bash"
build="${1:-vga}"
seconds=60
settle_seconds=5
socket="terminal-vs-tty-clock-$$"
start_bench_session "${2-}"
cleanup() {
    tmux -L "$socket" kill-server 2>/dev/null || true
    end_bench_session
}
trap cleanup EXIT
command -v tty-clock >/dev/null || { echo "tty-clock is not installed" >&2; exit 1; }

# Usage: open_terminal NAME COMMAND
open_terminal() {
    tmux -L "$socket" -f /dev/null new-session -d -s "$1" -x 80 -y 24 -c "$work" \
        "exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER TERM=xterm-256color LANG=C.UTF-8 $2"
}
pane_pid() { tmux -L "$socket" display -p -t "$1" '#{pane_pid}'; }

# Start so that the minute changes about twenty seconds into the measured minute.
while ((10#$(date +%S) != 35)); do
    sleep 0.2
done
open_terminal clock "'$bin/stnclock-$build'"
open_terminal minutes "tty-clock -c"
open_terminal seconds "tty-clock -s -c"
sleep "$settle_seconds"
for name in clock minutes seconds; do
    tmux -L "$socket" pipe-pane -t "$name" -o "cat >'$work/$name.bytes'"
done

machine_line
measure_processes "$seconds" "stnclock-$build (in the terminal)" "$(pane_pid clock)" \
    "tty-clock -c" "$(pane_pid minutes)" "tty-clock -s -c" "$(pane_pid seconds)"
for name in clock minutes seconds; do
    tmux -L "$socket" pipe-pane -t "$name"
done
echo "bytes written over $seconds s (a change of minute among them):" \
    "stnclock-$build $(stat -c %s "$work/clock.bytes")," \
    "tty-clock -c $(stat -c %s "$work/minutes.bytes")," \
    "tty-clock -s -c $(stat -c %s "$work/seconds.bytes")"
