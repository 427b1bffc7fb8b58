#!/usr/bin/env bash
# Runs a clock build on a faked wall clock through a private PulseAudio with a null sink, across
# an alarm: the CPU of the clock and of the server before, during and after the tune, and the
# tune's timing as the sink's monitor heard it. With `loaded`, a busy loop on every CPU runs for
# the whole time (the CPU figures then say little; the timing is the point).
# Usage: bench/sound/alarm_through_pulse.sh [idle|loaded] [BIN_DIR]   (default: idle, build/release/bin)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../bench_session.bash"
load="${1:-idle}"
source "$root/scripts/faketime.bash"
start_bench_session "${2-}" stnclock-vga bench_alarm_timing sound_tune_driver faketime_unshared.so
trap end_bench_session EXIT
faketime_preload="$(faked_clock_preload "$(faketime_library libfaketimeMT.so.1)" "$bin")"

export HOME="$work" XDG_RUNTIME_DIR="$work/runtime"
export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
mkdir -m 700 "$XDG_RUNTIME_DIR"
pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no \
    --load=module-native-protocol-unix \
    --load="module-null-sink sink_name=capture rate=48000 channels=1 format=float32le" \
    2>"$work/pulseaudio.log" &
server=$!
for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
done
parec --device=capture.monitor --raw --format=float32le --rate=48000 --channels=1 \
    "$work/sound.raw" 2>/dev/null &
if [[ "$load" == loaded ]]; then
    for _ in $(seq "$(nproc)"); do
        sh -c 'while :; do :; done' &
    done
fi

# The alarm minute begins 20 s into the run; the tune lasts 21 s and its stream closes 3 s later.
(cd "$work" && TZ=UTC SDL_VIDEODRIVER=dummy LD_PRELOAD="$faketime_preload" \
    FAKETIME='@2026-12-22 07:29:40' DONT_FAKE_MONOTONIC=1 exec "$bin/stnclock-vga" 0730 \
    </dev/null >"$work/clock.log" 2>&1) &
clock=$!

machine_line
echo "work folder: $work"
echo "load: $load"
sleep 3
echo "before the alarm (3-18 s):"
measure_processes 15 clock "$clock" server "$server"
sleep 4
echo "during the tune (22-40 s):"
measure_processes 18 clock "$clock" server "$server"
echo "streams of the clock during the tune: $(pactl list short sink-inputs | wc -l)"
sleep 10
echo "after the tune (50-65 s):"
measure_processes 15 clock "$clock" server "$server"
echo "streams of the clock after the tune: $(pactl list short sink-inputs | wc -l)"
kill "$clock"
echo "timing as heard: $("$bin/bench_alarm_timing" --file "$work/sound.raw" || true)"
