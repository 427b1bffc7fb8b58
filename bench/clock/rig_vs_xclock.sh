#!/usr/bin/env bash
# The rig's cost and speed, in one run on one Xvfb, against Hamlib's dummy rig served by a real
# rigctld on the loopback:
#   - how long after push-to-talk is set the mark is on screen and gone again: `T 1` and `T 0`,
#     as `rigctl -m 2` sends them, written on a link of the script's own to rigctld (rigctl itself
#     takes over 100 ms to start), timed from just before the write; against the first
#     STN_TRACE_FRAMES line of the traced clock that shows the new state, written just after the
#     frame was sent and the X server had it; CHANGES changes each way at random moments of the
#     second (median, 95th percentile, worst);
#   - idle CPU over SECONDS with the rig receiving (from /proc/PID/schedstat) of a clock with
#     --rig, the plain clock and `xclock -update 1` side by side, and rigctld's own for serving it;
#     beside them a process that does nothing but wake ten times a second, which is what the
#     machine charges for the wake-ups alone of any reader that looks at the rig that often.
# Usage: bench/clock/rig_vs_xclock.sh [vga|ega|cga] [BIN_DIR] [CHANGES] [SECONDS]
#   (defaults: vga, build/release/bin, 50, 120)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../bench_session.bash"
source "$root/scripts/xvfb.sh"
source "$root/scripts/dummy_rig.bash"
build="${1:-vga}"
changes="${3:-50}"
seconds="${4:-120}"
start_bench_session "${2-}" "stnclock-$build"
trap 'stop_dummy_rig; end_bench_session' EXIT
clock="$bin/stnclock-$build"

start_xvfb 591 640 "$work/xvfb.log" || { echo "no Xvfb display could be started" >&2; exit 1; }
start_dummy_rig any || exit 1
cd "$work"
machine_line
echo "build: stnclock-$build; X server: Xvfb 1280x1024x24, no window manager; rig: rigctld -m 1 on 127.0.0.1"

# Every thread of the process: the rig is read on threads of its own.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{sum += $1} END {print sum}'; }
rig="--rig=127.0.0.1:$dummy_rig_port"
"$clock" "$rig" </dev/null >/dev/null 2>&1 &
rig_pid=$!
STN_TRACE_FRAMES="$work/trace.txt" "$clock" "$rig" </dev/null >/dev/null 2>&1 &
"$clock" </dev/null >/dev/null 2>&1 &
plain_pid=$!
xclock -update 1 >/dev/null 2>&1 &
xclock_pid=$!
perl -e 'select(undef, undef, undef, 0.1) while 1' &
ticker_pid=$!
sleep 3

# The changes: each at a random moment, so they fall on every part of the rig's reading period
# and of the clock's second.
: >"$work/changes.txt"
exec 9<>"/dev/tcp/127.0.0.1/$dummy_rig_port"
for ((i = 0; i < changes; ++i)); do
    for state in 1 0; do
        sleep "0.$((300 + RANDOM % 700))"
        started=$EPOCHREALTIME
        printf 'T %s\n' "$state" >&9
        read -r answer <&9
        [[ $answer == "RPRT 0" ]] || { echo "rigctld answered T $state with $answer" >&2; exit 1; }
        echo "$started $state $EPOCHREALTIME" >>"$work/changes.txt"
    done
done
sleep 1
# The first frame after each change whose mark is the new state's.
awk '
    FNR == NR {when[NR] = $1; state[NR] = $2; count = NR; answer += $3 - $1; next}
    {
        split($0, field, " ")
        frames++
        at[frames] = field[1]
        on[frames] = index($0, "ON THE AIR") > 0
    }
    END {
        f = 1
        for (c = 1; c <= count; ++c) {
            while (f <= frames && (at[f] < when[c] || on[f] != state[c])) f++
            if (f > frames) {print "missed", state[c]; continue}
            print state[c], (at[f] - when[c]) * 1000
        }
        printf "answer %.3f\n", answer / count * 1000
    }' "$work/changes.txt" "$work/trace.txt" >"$work/delays.txt"
echo "rigctld's answer to T, mean: $(awk '$1 == "answer" {print $2}' "$work/delays.txt") ms"
for state in 1 0; do
    grep "^$state " "$work/delays.txt" | awk '{print $2}' | sort -n | awk -v what="$state" '
        {v[NR] = $1}
        END {
            printf "push-to-talk %s to the screen, %d changes: median %.1f ms, 95th percentile %.1f ms, worst %.1f ms\n", \
                what == 1 ? "on (ON THE AIR shown)" : "off (mark gone)", NR, v[int((NR + 1) / 2)], \
                v[int(NR * 0.95 + 0.5)], v[NR]
        }'
done
if grep -q missed "$work/delays.txt"; then
    echo "changes never seen on screen: $(grep -c missed "$work/delays.txt")"
fi

# Idle, the rig receiving.
sleep 2
cpu_all() {
    echo "$EPOCHREALTIME $(cpu_ns "$rig_pid") $(cpu_ns "$plain_pid") $(cpu_ns "$xclock_pid")" \
        "$(cpu_ns "$dummy_rig_pid") $(cpu_ns "$ticker_pid")"
}
first="$(cpu_all)"
sleep "$seconds"
last="$(cpu_all)"
echo "$first" "$last" | awk '{
    span = $7 - $1
    core = 1e9 * span / 100
    printf "idle CPU over %.0f s: --rig %.1f ms (%.4f %% of a core), plain clock %.1f ms (%.4f %%), xclock %.1f ms (%.4f %%); rigctld serving it %.1f ms (%.4f %%)\n", \
        span, ($8 - $2) / 1e6, ($8 - $2) / core, ($9 - $3) / 1e6, ($9 - $3) / core, \
        ($10 - $4) / 1e6, ($10 - $4) / core, ($11 - $5) / 1e6, ($11 - $5) / core
    printf "--rig above the plain clock: %.4f %% of a core (goal at most 0.05 %%)\n", \
        (($8 - $2) - ($9 - $3)) / core
    printf "a process that only wakes every 100 ms: %.1f ms (%.4f %% of a core)\n", \
        ($12 - $6) / 1e6, ($12 - $6) / core
}'
