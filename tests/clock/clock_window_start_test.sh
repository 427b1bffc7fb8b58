#!/usr/bin/env bash
# The clock's window opens on an X server that is resetting or busy. An X server resets when its
# last client leaves, and closes a connection that arrives in that moment without an answer; the
# clock then tries the display it was given again for a while.
# - The server is held (SIGSTOP) while its last client leaves and the clock connects, so that it
#   meets both at once when it goes on: the clock still shows its window, every time.
# - Starts in a loop on a machine loaded by busy loops of the test's own, each right after the
#   server's last client has left (the clock before it, or xdpyinfo): every start shows its window.
# - A named display that has no server: after its tries the clock writes the usual line on
#   standard output, SDL's reason on standard error, and ends with exit code 1.
# The server must reset between its clients: scripts/xvfb.sh starts it without -noreset.
# Usage: clock_window_start_test.sh BIN_DIR
set -euo pipefail
bin="$(cd "$1" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../process_test.bash"
work="$(mktemp -d)"
xvfb_pid=""
clock_pid=""
client_pid=""
load_pids=()
cleanup() {
    local pid
    for pid in "$clock_pid" "$client_pid" "${load_pids[@]}"; do
        if [[ -n "$pid" ]]; then kill "$pid" 2>/dev/null || true; fi
    done
    if [[ -n "$xvfb_pid" ]]; then
        kill -CONT "$xvfb_pid" 2>/dev/null || true
        kill "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

start_test_display 841 890 "$work/xvfb.log"
cp "$here/../../docs/example/CALLSIGN.CFG" "$work/"

start_clock() {
    rm -f "$work/frames"
    (cd "$work" && exec env STN_TRACE_FRAMES="$work/frames" "$bin/stnclock-vga" \
        </dev/null >"$work/output" 2>"$work/errors") &
    clock_pid=$!
}

# Usage: expect_window WHAT
# The clock shows its first face in its window (the frame trace is written once the X server has
# the picture), and SIGTERM then ends it with 143.
expect_window() {
    local status=0
    for _ in $(seq 400); do
        [[ -s "$work/frames" ]] && break
        kill -0 "$clock_pid" 2>/dev/null || break
        sleep 0.05
    done
    if [[ ! -s "$work/frames" ]]; then
        wait "$clock_pid" || status=$?
        fail "$1: no window, exit code $status: $(cat "$work/output" "$work/errors")"
    fi
    kill -TERM "$clock_pid" 2>/dev/null || true
    wait "$clock_pid" || status=$?
    clock_pid=""
    [[ $status -eq 143 ]] || fail "$1: exit code $status after SIGTERM, not 143"
}

# Connections that wait in the server's queues (its abstract socket and its socket file), not yet
# accepted.
queued_connections() {
    ss -xlnH | awk -v name="/tmp/.X11-unix/X${DISPLAY#:}" \
        '$5 == name || $5 == "@" name { queued += $3 } END { print queued + 0 }'
}

# A client that stays connected and idle, and says so once it is; it may meet the reset that the
# clock before it started, and is then started again.
start_last_client() {
    for _ in $(seq 20); do
        xprop -root -spy _NET_ACTIVE_WINDOW >"$work/client" 2>&1 &
        client_pid=$!
        for _ in $(seq 400); do
            [[ -s "$work/client" ]] && break
            sleep 0.05
        done
        grep -q '^_NET_ACTIVE_WINDOW' "$work/client" && return 0
        kill "$client_pid" 2>/dev/null || true
        wait "$client_pid" 2>/dev/null || true
        client_pid=""
        sleep 0.1
    done
    fail "no X client could connect: $(cat "$work/client")"
}

for round in 1 2 3; do
    start_last_client
    kill -STOP "$xvfb_pid"
    kill -KILL "$client_pid"
    wait "$client_pid" 2>/dev/null || true
    client_pid=""
    start_clock
    for _ in $(seq 400); do
        [[ "$(queued_connections)" == 1 ]] && break
        sleep 0.05
    done
    [[ "$(queued_connections)" == 1 ]] ||
        fail "the clock did not connect to the held server: $(ss -xlnH | grep X11-unix) $(cat "$work/output" "$work/errors")"
    kill -CONT "$xvfb_pid"
    expect_window "round $round, the server resetting as the clock connects"
done
echo "the server resetting as the clock connects: the window opens, 3 times of 3"

starts=20
for _ in $(seq "$(nproc)"); do
    (while :; do :; done) &
    load_pids+=($!)
done
for start in $(seq "$starts"); do
    if ((start % 2 == 0)); then
        # It may meet the reset that the clock before it started, and fail for it.
        xdpyinfo >/dev/null 2>&1 || true
    fi
    start_clock
    expect_window "start $start on the loaded machine"
done
kill "${load_pids[@]}"
load_pids=()
echo "on a loaded machine, each start right after the last client left: $starts windows of $starts"

# A display number with no server on it.
number=891
while xdpyinfo -display ":$number" >/dev/null 2>&1; do
    number=$((number + 1))
done
status=0
(cd "$work" && DISPLAY=":$number" timeout 20 "$bin/stnclock-vga" \
    </dev/null >"$work/output" 2>"$work/errors") || status=$?
[[ $status -eq 1 ]] || fail "no server: exit code $status, not 1"
[[ "$(cat "$work/output")" == "Graphics init error: Graphics hardware not detected" ]] ||
    fail "no server: standard output was '$(cat "$work/output")'"
[[ "$(wc -l <"$work/errors")" -eq 1 && "$(cat "$work/errors")" == "Cannot open a window: "?* ]] ||
    fail "no server: standard error was '$(cat "$work/errors")'"
echo "no server: the line on standard output, SDL's reason on standard error: $(cat "$work/errors")"
echo "PASS"
