#!/usr/bin/env bash
# Measures, in one run on one machine: the idle clock's CPU use and peak memory over a minute
# beside `xclock -update 1` (same Xvfb) and `tty-clock -s -c` (in a terminal of a private tmux
# server); the clock's start-up, from the process's start to its first face shown (median of
# five); and the alarm tune's timing error (bench_alarm_timing, one tune).
# Usage: bench/side_by_side.sh [BUILD] [BIN_DIR]
#   (defaults: the first display build of BIN_DIR/clock-builds.txt, build/release/bin)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/bench_session.bash"
source "$root/scripts/xvfb.sh"
seconds=60
settle_seconds=5
startup_runs=5
socket="side-by-side-$$"
build="$(chosen_clock_build "${2-}" "${1-}")"
start_bench_session "${2-}" "stnclock-$build" bench_alarm_timing sound_tune_driver
cleanup() {
    tmux -L "$socket" kill-server 2>/dev/null || true
    end_bench_session
}
trap cleanup EXIT

start_xvfb 291 340 "$work/xvfb.log" || { echo "no Xvfb display could be started" >&2; exit 1; }
machine_line

measure_idle() {
    (cd "$work" && exec "$bin/stnclock-$build" </dev/null >/dev/null 2>&1) &
    clock_pid=$!
    xclock -update 1 >/dev/null 2>&1 &
    xclock_pid=$!
    tmux -L "$socket" -f /dev/null new-session -d -s tty -x 80 -y 25 \
        "exec env TERM=xterm-256color tty-clock -s -c"
    sleep "$settle_seconds"
    measure_processes "$seconds" "stnclock-$build" "$clock_pid" "xclock -update 1" "$xclock_pid" \
        "tty-clock -s -c" "$(tmux -L "$socket" display -p -t tty '#{pane_pid}')" \
        "(tmux, drawing tty-clock's terminal)" "$(tmux -L "$socket" display -p -t tty '#{pid}')"
    kill "$clock_pid" "$xclock_pid"
    wait "$clock_pid" "$xclock_pid" 2>/dev/null || true
    tmux -L "$socket" kill-server
}

# One start: the shell notes the time and replaces itself with the clock, which appends a line to
# its frame trace just after its first face is shown. Prints the milliseconds between the two.
startup_ms() {
    local run=$1 trace="$work/frames-$1.txt" started="$work/started-$1"
    # The inner shell expands its own variables.
    # shellcheck disable=SC2016
    (cd "$work" && exec env STN_TRACE_FRAMES="$trace" bash -c \
        'echo "$EPOCHREALTIME" >"$0"; exec "$@" </dev/null >/dev/null 2>&1' \
        "$started" "$bin/stnclock-$build") &
    clock_pid=$!
    for _ in $(seq 200); do
        [[ -s "$trace" ]] && break
        sleep 0.05
    done
    kill "$clock_pid"
    wait "$clock_pid" 2>/dev/null || true
    [[ -s "$trace" ]] || { echo "run $run: no face shown" >&2; return 1; }
    awk -v started="$(cat "$started")" 'NR == 1 {printf "%.1f", ($1 - started) * 1000}' "$trace"
}

measure_startup() {
    local times=() run
    for run in $(seq "$startup_runs"); do
        times+=("$(startup_ms "$run")")
        sleep 1
    done
    local median
    median="$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((startup_runs + 1) / 2))p")"
    echo "start-up to the first face shown, $startup_runs runs: ${times[*]} ms; median $median ms"
}

measure_idle
measure_startup
echo "alarm tune timing ($bin/bench_alarm_timing 1):"
"$bin/bench_alarm_timing" 1
