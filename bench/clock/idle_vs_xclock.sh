#!/usr/bin/env bash
# Runs a clock build in a real X server (Xvfb) for 30 seconds beside `xclock -update 1`, across a
# change of minute, and reports both programs' CPU use and peak memory, and how long after the
# system's change of minute the clock showed the new minute (from the clock's STN_TRACE_FRAMES
# record, written just after each face is shown).
# Usage: bench/clock/idle_vs_xclock.sh [BUILD] [BIN_DIR]
#   (defaults: the first display build of BIN_DIR/clock-builds.txt, build/release/bin)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../bench_session.bash"
source "$root/scripts/xvfb.sh"
seconds=30
build="$(chosen_clock_build "${2-}" "${1-}")"
start_bench_session "${2-}" "stnclock-$build"
trap end_bench_session EXIT

start_xvfb 191 240 "$work/xvfb.log" || { echo "no Xvfb display could be started" >&2; exit 1; }

# Start so that the minute changes about ten seconds into the run.
while (( 10#$(date +%S) != 45 )); do
    sleep 0.2
done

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
