#!/usr/bin/env bash
# The identification timer's cost, in one run on one Xvfb, for 120 s holding two changes of
# minute, side by side: a clock whose timer counts (--ident, Space typed at its start), a clock
# with --ident that is never started, the plain clock, and `xclock -update 1`, which also redraws
# every second; and a second counting clock that writes its frame trace. Reports:
#   - CPU per counting second: each second's CPU of the counting clock (from /proc/PID/schedstat
#     in nanoseconds, read in the middle of each second), median, mean and largest;
#   - idle CPU over the 120 s of all of them, and the ratios that the goals name;
#   - how long after the system's change of second each new count was on screen (the traced
#     clock's STN_TRACE_FRAMES line, written just after the frame was sent and the X server had
#     it; the trace's own writes are kept out of the other clock's CPU).
# Usage: bench/clock/ident_vs_xclock.sh [vga|ega|cga] [BIN_DIR]   (default: vga, build/release/bin)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../bench_session.bash"
source "$root/scripts/xvfb.sh"
build="${1:-vga}"
seconds=120
start_bench_session "${2-}" "stnclock-$build"
trap end_bench_session EXIT
clock="$bin/stnclock-$build"

start_xvfb 541 590 "$work/xvfb.log" || { echo "no Xvfb display could be started" >&2; exit 1; }
cd "$work"
machine_line
echo "build: stnclock-$build; X server: Xvfb 1280x1024x24, no window manager"

cpu_ns() { awk '{print $1}' "/proc/$1/schedstat"; }
sleep_to_half_second() {
    local nanoseconds=$((10#$(date +%N)))
    local left=$(((1500000000 - nanoseconds) % 1000000000))
    sleep "0.$(printf '%09d' "$left")"
}

# Started at second 50, so the 120 s from second 55 hold two changes of minute.
while ((10#$(date +%S) != 50)); do
    sleep 0.2
done
printf ' ' >"$work/space"
"$clock" --ident <"$work/space" >/dev/null 2>&1 &
counting_pid=$!
STN_TRACE_FRAMES="$work/counting.txt" "$clock" --ident <"$work/space" >/dev/null 2>&1 &
traced_pid=$!
"$clock" --ident </dev/null >/dev/null 2>&1 &
stopped_pid=$!
"$clock" </dev/null >/dev/null 2>&1 &
plain_pid=$!
xclock -update 1 >/dev/null 2>&1 &
xclock_pid=$!
sleep 5

sleep_to_half_second
end=$((${EPOCHREALTIME%.*} + seconds))
while ((${EPOCHREALTIME%.*} < end)); do
    echo "$EPOCHREALTIME $(cpu_ns "$counting_pid") $(cpu_ns "$stopped_pid") $(cpu_ns "$plain_pid")" \
        "$(cpu_ns "$xclock_pid") $(cpu_ns "$traced_pid")"
    sleep_to_half_second
done >"$work/cpu.txt"
kill "$counting_pid" "$stopped_pid" "$plain_pid" "$xclock_pid" "$traced_pid"
wait "$counting_pid" "$stopped_pid" "$plain_pid" "$xclock_pid" "$traced_pid" 2>/dev/null || true

awk '
    NR > 1 {print ($2 - counting) / 1e6}
    {counting = $2}' "$work/cpu.txt" | sort -n | awk '
    {v[NR] = $1; sum += $1}
    END {
        printf "CPU per counting second, %d seconds: median %.3f ms, mean %.3f ms, largest %.3f ms\n", \
            NR, v[int((NR + 1) / 2)], sum / NR, v[NR]
    }'
awk '
    NR == 1 {t0 = $1; a0 = $2; b0 = $3; c0 = $4; x0 = $5; r0 = $6}
    {t = $1; a = $2; b = $3; c = $4; x = $5; r = $6}
    END {
        span = t - t0
        printf "idle CPU over %.0f s: counting %.1f ms (%.4f %% of a core), --ident stopped %.1f ms, plain clock %.1f ms, xclock %.1f ms; counting with the trace %.1f ms\n", \
            span, (a - a0) / 1e6, 100 * (a - a0) / 1e9 / span, (b - b0) / 1e6, (c - c0) / 1e6, (x - x0) / 1e6, (r - r0) / 1e6
        printf "ratios: counting to xclock %.2f (goal at most 1); stopped to plain %.2f (goal 1)\n", \
            (a - a0) / (x - x0), (b - b0) / (c - c0)
    }' "$work/cpu.txt"

# Each new count against the whole second it belongs to.
awk -F' [|] ' '
    NF == 2 && $2 != last {
        split($1, stamp, " ")
        delay = (stamp[1] - int(stamp[1])) * 1000
        if (last != "") print delay
        last = $2
    }' "$work/counting.txt" | sort -n | awk '
    {v[NR] = $1; if ($1 <= 5) within++}
    END {
        printf "new count on screen after the change of second, %d counts: median %.2f ms, 95th percentile %.2f ms, largest %.2f ms; %d within 5 ms\n", \
            NR, v[int((NR + 1) / 2)], v[int(NR * 0.95 + 0.5)], v[NR], within
    }'
