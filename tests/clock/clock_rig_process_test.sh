#!/usr/bin/env bash
# Runs stnclock-vga headless (SDL's dummy driver) against a real rigctld serving Hamlib's dummy rig,
# with keys typed through a pipe as its standard input, and reads its frame trace: ON THE AIR after
# push-to-talk on, gone after off; with rigctld stopped (SIGSTOP) the face goes on every second,
# the mark turns to RIG ?, and a key still ends the clock; rigctld killed and started again on its
# port is followed again; with --ident on a faked clock the rig's transmissions start the count and
# a quiet span of the count's length ends it. A bad rig option ends the clock with exit code 2 and
# one line, before anything is drawn. (The screens themselves are the golden pictures' test.)
# Usage: clock_rig_process_test.sh BIN_DIR FAKETIME_LIBRARY
set -euo pipefail
bin="$(cd "$1" && pwd)"
faketime_library="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../process_test.bash"
source "$here/../../scripts/dummy_rig.bash"
source "$here/../../scripts/faketime.bash"
source "$here/../../scripts/headless_screenshot.bash"
faketime_preload="$(faked_clock_preload "$faketime_library" "$bin")" || exit 1
work="$(mktemp -d)"
clock_pid=""
cleanup() {
    [[ -z "$clock_pid" ]] || kill -KILL "$clock_pid" 2>/dev/null || true
    [[ -z "${dummy_rig_pid:-}" ]] || { kill -CONT "$dummy_rig_pid" 2>/dev/null; stop_dummy_rig; }
    rm -rf "$work"
}
trap cleanup EXIT
cp "$here/../../docs/example/CALLSIGN.CFG" "$work/"
# The sanitized build takes the preloaded fake clock; and only the slow unwinder sees through
# Hamlib, which has no frame pointers, to the open that tests/leak_suppressions.txt names for the
# memory Hamlib keeps at each reconnection.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0:fast_unwind_on_malloc=0"

# Bad rig options: one line naming the option on the standard error, exit code 2, nothing drawn.
for bad in --rig=127.0.0.1:0 --rig-model=1 "--rig=localhost --rig-model=1 --rig-device=/dev/null" \
    "--rig-model=999999 --rig-device=/dev/null" "--flrig --rig=localhost" --flrig=:12345; do
    status=0
    # shellcheck disable=SC2086 # each row is several arguments
    (cd "$work" && SDL_VIDEODRIVER=dummy STN_SCREENSHOT="$work/bad.png" "$bin/stnclock-vga" MT $bad \
        </dev/null >"$work/bad.out" 2>"$work/bad.err") || status=$?
    [[ $status -eq 2 ]] || fail "$bad ended with $status, not 2"
    [[ ! -s "$work/bad.out" && ! -e "$work/bad.png" ]] || fail "$bad drew: $(cat "$work/bad.out")"
    if [[ "$(wc -l <"$work/bad.err")" -ne 1 ]] || ! grep -q -- '--\(fl\)\?rig' "$work/bad.err"; then
        fail "$bad said: $(cat "$work/bad.err")"
    fi
done
echo "bad rig options: one line, exit code 2, nothing drawn"

start_dummy_rig any || fail "no rigctld"
port=$dummy_rig_port

# Usage: start_clock [NAME=VALUE...] [ARGUMENT...]   (the environment first)
start_clock() {
    local environment=()
    while [[ $# -gt 0 && $1 == *=* && $1 != --* ]]; do
        environment+=("$1")
        shift
    done
    headless_trace="$work/trace"
    rm -f "$work/trace" "$work/keys" "$work/rc"
    mkfifo "$work/keys"
    (cd "$work" && exec env SDL_VIDEODRIVER=dummy STN_TRACE_FRAMES="$work/trace" "${environment[@]}" \
        "$bin/stnclock-vga" --rig="127.0.0.1:$port" "$@" <"$work/keys" >/dev/null 2>"$work/stderr") &
    clock_pid=$!
    exec 7>"$work/keys"
    wait_for_last_frame .
}

# Waits until the newest line of the frame trace matches the extended regular expression.
wait_for_last_frame() {
    wait_for_newest_frame "$1" || fail "the clock did not show it"
}

# Types q and expects the clock to end with exit code 0 within five seconds.
end_clock_by_key() {
    local status=0
    printf q >&7
    exec 7>&-
    timeout 5 tail --pid="$clock_pid" -f /dev/null || fail "a key did not end the clock: $1"
    wait "$clock_pid" || status=$?
    clock_pid=""
    [[ $status -eq 0 ]] || fail "the key ended the clock with $status: $1: $(head -c 3000 "$work/stderr")"
}

# Push-to-talk on and off, twice.
start_clock
for _ in 1 2; do
    dummy_rig T 1
    wait_for_last_frame '\| ON THE AIR 145.000 MHz FM$'
    dummy_rig T 0
    wait_for_last_frame ' [ap]m$'
done
echo "ON THE AIR follows push-to-talk"

# rigctld stopped: the face goes on every second, the mark says the state is unknown.
kill -STOP "$dummy_rig_pid"
wait_for_last_frame '\| RIG \?$'
lines=$(wc -l <"$work/trace")
sleep 4.5
[[ $(($(wc -l <"$work/trace") - lines)) -ge 4 ]] ||
    fail "the face stood still with rigctld stopped: $(tail -n 5 "$work/trace")"
grep -q '^Rig: no answer from 127.0.0.1' "$work/stderr" || fail "no word of the rig: $(cat "$work/stderr")"
end_clock_by_key "with rigctld stopped"
kill -CONT "$dummy_rig_pid"
echo "rigctld stopped: the face goes on, RIG ?, a key ends the clock"

# rigctld killed and started again on its port.
start_clock
dummy_rig T 1
wait_for_last_frame 'ON THE AIR'
stop_dummy_rig
wait_for_last_frame '\| RIG \?$'
start_dummy_rig "$port" || fail "rigctld could not take its port again"
wait_for_last_frame ' [ap]m$'
dummy_rig T 1
wait_for_last_frame 'ON THE AIR'
end_clock_by_key "after rigctld came back"
echo "rigctld started again: followed again"

# The identification timer follows the transmissions, on a faked clock that stands still at the
# time the test writes, while the waits run on the real monotonic clock.
set_time() {
    set_faked_clock "$work/faketime" "2026-01-05 $1"
}
set_time 09:05:10
dummy_rig T 0
start_clock LD_PRELOAD="$faketime_preload" FAKETIME_TIMESTAMP_FILE="$work/faketime" \
    FAKETIME_NO_CACHE=1 DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1 SDL_AUDIODRIVER=disk \
    SDL_DISKAUDIOFILE=/dev/null --ident=2
wait_for_last_frame '^[0-9.]+ 9:05 am$'
dummy_rig T 1
wait_for_last_frame '9:05 am \| ID IN 2:00 \| ON THE AIR'
set_time 09:05:40
wait_for_last_frame 'ID IN 1:30'
dummy_rig T 0
wait_for_last_frame 'ID IN 1:30$'
set_time 09:06:10
wait_for_last_frame '9:06 am \| ID IN 1:00$'
# Two minutes after the end of the transmission: the communication is over.
set_time 09:07:41
wait_for_last_frame '^[0-9.]+ 9:07 am$'
dummy_rig T 1
wait_for_last_frame '9:07 am \| ID IN 2:00 \| ON THE AIR'
end_clock_by_key "with the timer"
echo "the timer follows the rig"
echo PASS
