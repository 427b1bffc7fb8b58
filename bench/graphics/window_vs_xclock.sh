#!/usr/bin/env bash
# The clock's window beside `xclock -update 1`, in one run on one Xvfb, each figure also as a ratio
# to xclock's:
#   - start-up to the first picture, five runs each (or STN_STARTUP_RUNS), interleaved
#     (first_frame: from the fork to the first window showing more than one colour, the same
#     outside measure for both);
#   - idle CPU over 120 s holding two changes of minute, peak memory (VmHWM), private memory
#     (Private_Clean + Private_Dirty of smaps_rollup) and threads;
#   - CPU per presented frame at a change of minute (the clock presents two then: the cleared face
#     late in second 59 and the new minute), against xclock's per frame (one a second);
#   - how long after the system's change of minute the new minute was on screen (the clock's
#     STN_TRACE_FRAMES line, written just after the frame was sent and the X server had it);
#   - mean CPU per clock with 1, 4 and 16 clocks and as many xclocks at once, over 60 s.
# CPU is read in nanoseconds from /proc/PID/schedstat, not in ticks.
# Usage: bench/graphics/window_vs_xclock.sh [BUILD] [BIN_DIR]
#   (defaults: the first display build of BIN_DIR/clock-builds.txt, build/release/bin)
# STN_STARTUP_RUNS sets the start-up runs of each program (default 5): on a loaded machine one run
# can take twice another, and more runs steady the medians.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../bench_session.bash"
source "$root/scripts/xvfb.sh"
build="$(chosen_clock_build "${2-}" "${1-}")"
start_bench_session "${2-}" "stnclock-$build" first_frame
trap end_bench_session EXIT
clock="$bin/stnclock-$build"
startup_runs="${STN_STARTUP_RUNS:-5}"
idle_seconds=120
crowd_seconds=60
pids=()

start_xvfb 341 390 "$work/xvfb.log" || { echo "no Xvfb display could be started" >&2; exit 1; }
cd "$work"
machine_line
echo "build: stnclock-$build; X server: Xvfb 1280x1024x24, no window manager"

cpu_ns() { awk '{print $1}' "/proc/$1/schedstat"; }
private_kib() { awk '/^Private_(Clean|Dirty):/ {sum += $2} END {print sum}' "/proc/$1/smaps_rollup"; }
threads() { awk '/^Threads:/ {print $2}' "/proc/$1/status"; }
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "-"}'; }
stop_all() {
    kill "${pids[@]}" 2>/dev/null || true
    wait "${pids[@]}" 2>/dev/null || true
    pids=()
}

# Start-up: the two programs take turns, so a change in the machine's load falls on both.
clock_starts=()
xclock_starts=()
for _ in $(seq "$startup_runs"); do
    clock_starts+=("$("$bin/first_frame" "$clock")")
    xclock_starts+=("$("$bin/first_frame" xclock -update 1 2>/dev/null)")
done
clock_start="$(printf '%s\n' "${clock_starts[@]}" | median)"
xclock_start="$(printf '%s\n' "${xclock_starts[@]}" | median)"
echo "start-up to the first picture: stnclock-$build ${clock_starts[*]} ms (median $clock_start);" \
    "xclock ${xclock_starts[*]} ms (median $xclock_start); ratio $(ratio "$clock_start" "$xclock_start")"

# Idle: started at second 50, so the 120 s from second 55 hold two changes of minute.
while ((10#$(date +%S) != 50)); do
    sleep 0.2
done
STN_TRACE_FRAMES="$work/frames.txt" "$clock" </dev/null >/dev/null 2>&1 &
clock_pid=$!
xclock -update 1 >/dev/null 2>&1 &
xclock_pid=$!
pids=("$clock_pid" "$xclock_pid")
sleep 5
# Both processes' CPU ten times a second, to find what each change of minute cost.
end=$((${EPOCHREALTIME%.*} + idle_seconds))
while ((${EPOCHREALTIME%.*} < end)); do
    echo "$EPOCHREALTIME $(cpu_ns "$clock_pid") $(cpu_ns "$xclock_pid")"
    sleep 0.1
done >"$work/cpu.txt"
clock_peak="$(peak_kib "$clock_pid")"
xclock_peak="$(peak_kib "$xclock_pid")"
clock_private="$(private_kib "$clock_pid")"
xclock_private="$(private_kib "$xclock_pid")"
echo "threads: stnclock-$build $(threads "$clock_pid"), xclock $(threads "$xclock_pid")"
if grep -Eq 'libGL|libEGL|libLLVM|_dri\.so' "/proc/$clock_pid/maps"; then
    echo "GL libraries in stnclock-$build: $(grep -Eo '[^/ ]*(libGL|libEGL|libLLVM|_dri\.so)[^ ]*' "/proc/$clock_pid/maps" | sort -u | tr '\n' ' ')"
else
    echo "GL libraries in stnclock-$build: none"
fi
stop_all
echo "peak memory (VmHWM): stnclock-$build $clock_peak KiB, xclock $xclock_peak KiB; ratio $(ratio "$clock_peak" "$xclock_peak")"
echo "private memory: stnclock-$build $clock_private KiB, xclock $xclock_private KiB; ratio $(ratio "$clock_private" "$xclock_private")"

awk -v seconds="$idle_seconds" '
    NR == 1 {t0 = $1; c0 = $2; x0 = $3}
    {t = $1; c = $2; x = $3}
    END {
        span = t - t0
        printf "idle CPU over %.0f s: stnclock %.4f %% of a core (%.1f ms), xclock %.4f %% (%.1f ms); ratio %.2f\n", \
            span, 100 * (c - c0) / 1e9 / span, (c - c0) / 1e6, 100 * (x - x0) / 1e9 / span, (x - x0) / 1e6, \
            (x > x0) ? (c - c0) / (x - x0) : 0
        printf "xclock per frame (one a second): %.3f ms\n", (x - x0) / 1e6 / span
    }' "$work/cpu.txt"
xclock_frame="$(awk 'NR == 1 {t0 = $1; x0 = $3} {t = $1; x = $3} END {printf "%.4f", (x - x0) / 1e6 / (t - t0)}' "$work/cpu.txt")"

# Each change of minute: the clock's CPU from 0.5 s before its clear (late in second 59) to 0.5 s
# after the new minute was shown, over the two frames presented in between.
awk '$2 == "cleared" {cleared = $1; next} cleared != "" && $2 != last {print cleared, $1; cleared = ""} {last = $2}' \
    "$work/frames.txt" >"$work/changes.txt"
while read -r cleared shown; do
    awk -v from="$cleared" -v to="$shown" -v xframe="$xclock_frame" '
        $1 <= from - 0.5 {before = $2}
        $1 >= to + 0.5 && after == "" {after = $2}
        END {
            if (before == "" || after == "") exit
            frame = (after - before) / 1e6 / 2
            printf "change of minute: stnclock CPU per presented frame %.3f ms (two frames); ratio to xclock per frame %.2f\n", frame, frame / xframe
        }' "$work/cpu.txt"
    awk -v shown="$shown" 'BEGIN {printf "new minute on screen %.1f ms after the system clock reached it\n", (shown - int(shown / 60) * 60) * 1000}'
done <"$work/changes.txt"

# Crowds: as many clocks as xclocks, side by side; mean CPU per process over the same minute.
for count in 1 4 16; do
    pids=()
    for _ in $(seq "$count"); do
        "$clock" </dev/null >/dev/null 2>&1 &
        pids+=($!)
    done
    for _ in $(seq "$count"); do
        xclock -update 1 >/dev/null 2>&1 &
        pids+=($!)
    done
    sleep 3
    starts=()
    for pid in "${pids[@]}"; do
        starts+=("$(cpu_ns "$pid")")
    done
    sleep "$crowd_seconds"
    clock_total=0
    xclock_total=0
    for i in "${!pids[@]}"; do
        used=$(($(cpu_ns "${pids[$i]}") - starts[i]))
        if ((i < count)); then
            clock_total=$((clock_total + used))
        else
            xclock_total=$((xclock_total + used))
        fi
    done
    stop_all
    awk -v n="$count" -v c="$clock_total" -v x="$xclock_total" -v s="$crowd_seconds" 'BEGIN {
        printf "%2d clocks and %2d xclocks, over %d s: CPU per stnclock %.1f ms (%.4f %% of a core), per xclock %.1f ms; ratio %.2f\n", \
            n, n, s, c / n / 1e6, 100 * c / n / 1e9 / s, x / n / 1e6, (x > 0) ? c / x : 0
    }'
done
