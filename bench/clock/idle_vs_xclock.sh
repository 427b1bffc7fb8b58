#!/usr/bin/env bash
# Runs a clock build in a real X server (Xvfb) for 30 seconds beside `xclock -update 1`, across a
# change of minute, and reports both programs' CPU use and peak memory, and how long after the
# system's change of minute the clock showed the new minute (from the clock's STN_TRACE_FRAMES
# record, written just after each face is shown).
# Usage: bench/clock/idle_vs_xclock.sh [vga|ega|cga] [BIN_DIR]   (default: vga, build/release/bin)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$root/scripts/xvfb.sh"
source "$root/bench/process_figures.bash"
build="${1:-vga}"
bin="$(cd "${2:-$root/build/release/bin}" && pwd)"
seconds=30
work="$(mktemp -d)"
xvfb_pid=""
clock_pid=""
xclock_pid=""
cleanup() {
    for pid in "$clock_pid" "$xclock_pid" "$xvfb_pid"; do
        if [[ -n "$pid" ]]; then kill "$pid" 2>/dev/null || true; fi
    done
    rm -rf "$work"
}
trap cleanup EXIT

start_xvfb 191 240 "$work/xvfb.log" || { echo "no Xvfb display could be started" >&2; exit 1; }

# Start so that the minute changes about ten seconds into the run.
while (( 10#$(date +%S) != 45 )); do
    sleep 0.2
done

cp "$root/docs/example/CALLSIGN.CFG" "$work/"
(cd "$work" && exec env STN_TRACE_FRAMES="$work/frames.txt" "$bin/stnclock-$build" \
    </dev/null >/dev/null 2>&1) &
clock_pid=$!
xclock -update 1 >/dev/null 2>&1 &
xclock_pid=$!
sleep 1

machine_line
measure_processes "$seconds" "stnclock-$build" "$clock_pid" "xclock -update 1" "$xclock_pid"

# The first face that shows a new minute, against the whole minute it belongs to.
awk '
    $2 == "cleared" { next }
    last_time != "" && $2 != last_time {
        whole = int($1 / 60) * 60
        printf "new minute shown %.1f ms after the system clock reached it (%s -> %s)\n", ($1 - whole) * 1000, last_time, $2
        found = 1
    }
    { last_time = $2 }
    END { if (!found) print "no change of minute seen" }
' "$work/frames.txt"
