#!/usr/bin/env bash
# Runs stnclock-vga headless on a faked wall clock (libfaketime, reading its offset from a file at
# every call) that is stepped back and forward across a minute and across midnight, or stopped and
# continued across the alarm's first seconds. The screen after each step must be the one a clock
# started directly at the later time shows; after the stop the alarm must still sound.
# Usage: clock_time_step_test.sh BIN_DIR FAKETIME_LIBRARY
set -euo pipefail
bin="$(cd "$1" && pwd)"
faketime_library="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../../scripts/faketime.bash"
source "$here/../process_test.bash"
work="$(mktemp -d)"
clock_pid=""
cleanup() {
    [[ -n "$clock_pid" ]] && kill -CONT "$clock_pid" 2>/dev/null && kill "$clock_pid" 2>/dev/null
    if [[ -n "${KEEP_WORK:-}" ]]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
faketime_preload="$(faked_clock_preload "$faketime_library" "$bin")" || exit 1
cp "$here/../../docs/example/CALLSIGN.CFG" "$work/"

# The fake clock runs whole seconds in step with the real one, so that a time such as 58.1 below
# is the same fraction of a second for both.
offset=0
epoch_of() { date -u -d "$1" +%s; }
sleep_to_whole_second() { sleep "0.$(printf '%09d' $((1000000000 - 10#$(date +%N))))"; }
# Makes the run's fake clock read the UTC time $2 from now on (the run's folder is $1).
set_fake_time() {
    offset=$(($(epoch_of "$2") - $(date +%s)))
    printf '%+d\n' "$offset" >"$1/offset.new"
    mv "$1/offset.new" "$1/offset"
}
# Sleeps until the fake clock reads $1 (a UTC time, with a fraction of a second after it as $2).
sleep_until_fake() {
    local real_target=$(($(epoch_of "$1") - offset))
    sleep "$(awk -v target="$real_target.$2" -v now="$(date +%s.%N)" \
        'BEGIN { left = target - now; printf "%.3f", (left > 0 ? left : 0) }')"
}

# Starts the clock in the folder $1 with the options after it, on its fake clock. No faked file
# times: libfaketime's stat wrappers lock its semaphore, which its destructor has already closed
# when the sanitized build's leak check reads files at exit.
start_clock() {
    local out="$1"
    shift
    (cd "$work" && exec env TZ=UTC LD_PRELOAD="$faketime_preload" \
        FAKETIME_TIMESTAMP_FILE="$out/offset" FAKETIME_NO_CACHE=1 DONT_FAKE_MONOTONIC=1 \
        NO_FAKE_STAT=1 ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
        SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/sound.raw" \
        STN_SCREENSHOT="$out/shot.png" "$bin/stnclock-vga" "$@" </dev/null >"$out/output" 2>&1) &
    clock_pid=$!
}

# Ends the clock by SIGTERM after $1 more seconds and checks that it ended by its own exit path.
end_clock() {
    local out="$1" status=0
    sleep "$2"
    kill -TERM "$clock_pid"
    wait "$clock_pid" || status=$?
    clock_pid=""
    [[ $status -eq 143 ]] || fail "$out: exit code $status, not 143: $(cat "$out/output")"
    [[ -s "$out/shot.png" ]] || fail "$out: no screenshot"
}

# The screen of a clock started directly at the UTC time $2 (folder $1, more options after).
direct_run() {
    local out="$work/$1" start="$2"
    shift 2
    mkdir -p "$out"
    sleep_to_whole_second
    set_fake_time "$out" "$start"
    start_clock "$out" "$@"
    end_clock "$out" 2.5
}

# name, the time before the step, the time after it
step_case() {
    local name="$1" before="$2" after="$3" out="$work/$1"
    mkdir -p "$out"
    sleep_to_whole_second
    set_fake_time "$out" "$before"
    start_clock "$out" MT
    sleep 2.5
    set_fake_time "$out" "$after"
    end_clock "$out" 2.5
    direct_run "$name-direct" "$after" MT
    cmp -s "$out/shot.png" "$work/$name-direct/shot.png" ||
        fail "$name: the screen after the step is not the one of a clock started at $after"
    echo "$name: the screen after the step is the one of a clock started at $after"
}

step_case back-a-minute "2026-12-22 10:30:20" "2026-12-22 10:29:30"
step_case forward-across-midnight "2026-12-22 23:59:20" "2026-12-23 00:00:30"
step_case back-across-midnight "2026-12-23 00:00:20" "2026-12-22 23:59:30"

# Stopped just after the pass of 10:29:58 and continued in second 1 of the alarm minute: the next
# pass comes at once, still in second 1, and plays the alarm on a cleared face.
out="$work/stop-across-the-alarm"
mkdir -p "$out"
sleep_to_whole_second
set_fake_time "$out" "2026-12-22 10:29:57"
start_clock "$out" MT 1030
sleep_until_fake "2026-12-22 10:29:58" 15
kill -STOP "$clock_pid"
sleep_until_fake "2026-12-22 10:30:01" 25
kill -CONT "$clock_pid"
end_clock "$out" 2
[[ -s "$out/sound.raw" && $(tr -d '\000' <"$out/sound.raw" | head -c 1 | wc -c) -eq 1 ]] ||
    fail "stop across the alarm: no alarm sounded"
direct_run stop-direct "2026-12-22 10:30:05" MT
cmp -s "$out/shot.png" "$work/stop-direct/shot.png" ||
    fail "stop across the alarm: the screen is not the one of a clock started at 10:30"
echo "stop across the alarm: the alarm sounded, on a cleared face"
echo "PASS"
