#!/usr/bin/env bash
# Runs stnclock-vga headless (SDL's dummy driver) with --flrig against a real flrig, itself on an
# Xvfb display with a private home and configuration, whose rig is a Kenwood TS-2000 on a
# pseudo-terminal answered by tests/clock/kenwood_rig_answers.sh, and reads the clock's frame trace:
# keyed through flrig (as a digital-mode program keys the rig) the rig is sent TX and the clock
# shows ON THE AIR with the rig's frequency and mode; unkeyed, RX and the mark is gone; a new
# frequency on the rig's dial reaches the clock. flrig reads the rig's frequency and mode, but this
# version does not ask the rig whether it transmits: its push-to-talk is its own.
# Skips (exit code 77) where flrig or socat is missing or flrig cannot be started.
# Usage: clock_flrig_process_test.sh BIN_DIR
set -euo pipefail
bin="$(cd "$1" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../process_test.bash"
for program in flrig socat; do
    command -v "$program" >/dev/null || { echo "SKIP: no $program here"; exit 77; }
done
work="$(mktemp -d)"
socat_pid="" flrig_pid="" clock_pid="" xvfb_pid=""
cleanup() {
    [[ -z "$clock_pid" ]] || kill -KILL "$clock_pid" 2>/dev/null || true
    [[ -z "$flrig_pid" ]] || flrig_rpc rig.set_ptt '<param><value><i4>0</i4></value></param>' \
        >/dev/null 2>&1 || true
    local pid
    for pid in "$flrig_pid" "$socat_pid" "$xvfb_pid"; do
        [[ -z "$pid" ]] || stop_process "$pid"
    done
    rm -rf "$work"
}
# SIGTERM first: socat then ends the rig's script, and Xvfb removes its display's lock and socket.
stop_process() {
    kill "$1" 2>/dev/null || return 0
    timeout 10 tail --pid="$1" -f /dev/null || kill -KILL "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
trap cleanup EXIT
start_test_display 641 690 "$work/xvfb.log"
cp "$here/../../docs/example/CALLSIGN.CFG" "$work/"

# Usage: flrig_rpc METHOD [PARAMS]   prints flrig's answer; over HTTP/1.0, so it closes the link.
flrig_rpc() {
    local body="<?xml version=\"1.0\"?><methodCall><methodName>$1</methodName><params>${2-}</params></methodCall>"
    exec 3<>"/dev/tcp/127.0.0.1/$flrig_port"
    printf 'POST /RPC2 HTTP/1.0\r\nContent-Type: text/xml\r\nContent-Length: %d\r\n\r\n%s' \
        "${#body}" "$body" >&3
    timeout 5 cat <&3
    local status=$?
    exec 3<&-
    return $status
}

# Waits (up to a minute: flrig polls the rig, a loaded machine slows both) until the command
# succeeds.
wait_until() {
    for _ in $(seq 600); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# The rig on a pseudo-terminal: socat makes the terminal and links it to $work/rig.
echo 14074000 >"$work/rig.freq"
echo 0 >"$work/rig.ptt"
socat "PTY,link=$work/rig,raw,echo=0" EXEC:"$here/kenwood_rig_answers.sh $work/rig" \
    2>"$work/socat.log" &
socat_pid=$!
wait_until test -e "$work/rig" || fail "socat made no terminal: $(cat "$work/socat.log")"

# flrig's configuration as its own dialogs would write it: the rig, its port, CAT push-to-talk and
# the XML-RPC port.
write_flrig_configuration() {
    mkdir -p "$work/flrig" "$work/home"
    printf '; FLTK preferences file format 1.0\n; vendor: w1hkj.com\n; application: %s\n\n%s\n' \
        flrig "xcvr_name:TS-2000" >"$work/flrig/flrig.prefs"
    printf '; FLTK preferences file format 1.0\n; vendor: w1hkj.com\n; application: %s\n\n%s\n' \
        TS-2000 "version:1.4.7
xcvr_serial_port:$(readlink -f "$work/rig")
comm_baudrate:5
ptt_via_cat:1
xmlport:$1" >"$work/flrig/TS-2000.prefs"
}

answers_frequency() {
    flrig_rpc rig.get_vfo 2>/dev/null | grep -q "<value>$1</value>"
}

# Another copy of the suite's flrig could answer on a port this one failed to take.
listens_itself() {
    ss -Hltnp "sport = :$flrig_port" | grep -q "pid=$flrig_pid,"
}

# Also ends, with failure, when flrig has ended (one that cannot start, or whose port is taken).
flrig_answers_or_ended() {
    answers_frequency 14074000 || ! kill -0 "$flrig_pid" 2>/dev/null
}

# A free port is one flrig takes and answers on with the rig's frequency; one taken by another
# program, before or meanwhile, is given up for the next.
start_flrig() {
    local _
    for _ in 1 2 3 4 5; do
        flrig_port=$((20000 + RANDOM % 40000))
        write_flrig_configuration "$flrig_port"
        HOME="$work/home" flrig --config-dir "$work/flrig/" </dev/null >"$work/flrig.log" 2>&1 &
        flrig_pid=$!
        wait_until flrig_answers_or_ended && listens_itself && return 0
        stop_process "$flrig_pid"
        flrig_pid=""
    done
    return 1
}
if ! start_flrig; then
    echo "SKIP: flrig did not answer on its port: $(tail -n 5 "$work/flrig.log" \
        "$work/flrig/debug_log.txt" 2>/dev/null)"
    exit 77
fi
echo "flrig answers on port $flrig_port with the rig's frequency"

headless_trace="$work/trace"
mkfifo "$work/keys"
(cd "$work" && exec env SDL_VIDEODRIVER=dummy STN_TRACE_FRAMES="$headless_trace" \
    "$bin/stnclock-vga" --flrig="127.0.0.1:$flrig_port" <"$work/keys" >/dev/null 2>"$work/stderr") &
clock_pid=$!
exec 7>"$work/keys"

newest_frame() {
    tail -n 1 "$headless_trace" 2>/dev/null | grep -Eq -- "$1"
}
wait_for_frame_end() {
    wait_until newest_frame "$1" ||
        fail "the clock never showed /$1/: $(tail -n 3 "$headless_trace" 2>/dev/null)" \
            "$(cat "$work/stderr")"
}
rig_keyed() {
    [[ "$(cat "$work/rig.ptt")" == "$1" ]]
}
set_ptt() {
    flrig_rpc rig.set_ptt "<param><value><i4>$1</i4></value></param>" >/dev/null ||
        fail "flrig took no rig.set_ptt $1"
    wait_until rig_keyed "$1" || fail "flrig did not send the rig push-to-talk $1"
}

wait_for_frame_end ' [ap]m$'
for _ in 1 2; do
    set_ptt 1
    wait_for_frame_end '\| ON THE AIR 14\.074 MHz USB$'
    set_ptt 0
    wait_for_frame_end ' [ap]m$'
done
echo "ON THE AIR while flrig keys the rig, gone when it unkeys it"

echo 7074000 >"$work/rig.freq"
wait_until answers_frequency 7074000 || fail "flrig did not read the rig's new frequency"
set_ptt 1
wait_for_frame_end '\| ON THE AIR 7\.074 MHz USB$'
set_ptt 0
wait_for_frame_end ' [ap]m$'
echo "the rig's own frequency, read by flrig, on the clock"

status=0
printf q >&7
exec 7>&-
timeout 10 tail --pid="$clock_pid" -f /dev/null || fail "a key did not end the clock"
wait "$clock_pid" || status=$?
clock_pid=""
[[ $status -eq 0 ]] || fail "the key ended the clock with $status: $(cat "$work/stderr")"
echo PASS
