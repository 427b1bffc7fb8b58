#!/usr/bin/env bash
# Runs the window demo in a real X server (Xvfb): one window appears, a key typed into it ends the
# program with exit code 0, and without any display graphics start-up reports no hardware.
# Usage: window_process_test.sh BIN_DIR
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../process_test.bash"
demo="$1/window_demo"
work="$(mktemp -d)"
xvfb_pid=""
demo_pid=""
cleanup() {
    [[ -n "$demo_pid" ]] && kill "$demo_pid" 2>/dev/null || true
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Without a display the kernel finds no graphics hardware.
status=0
output="$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$demo" </dev/null)" || status=$?
[[ $status -eq 1 ]] || fail "no display: exit code $status, not 1"
[[ "$output" == *"Graphics init error: Graphics hardware not detected"* ]] ||
    fail "no display: output was '$output'"

start_test_display 91 140 "$work/xvfb.log"

STN_SCREENSHOT="$work/shot.png" "$demo" </dev/null >"$work/demo.log" 2>&1 &
demo_pid=$!
window="$(timeout 20 xdotool search --sync --onlyvisible --name '^Station Clock$' | head -n 1)" ||
    fail "no window appeared"
sleep 0.5
count="$(xdotool search --onlyvisible --name '^Station Clock$' | wc -l)"
[[ $count -eq 1 ]] || fail "$count windows shown, not one"
geometry="$(xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')"
# On the 1280x1024 test display: the largest whole multiple of 640x480 within nine tenths of it.
[[ "$geometry" == "640x480" ]] || fail "window is $geometry, not 640x480"

xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers Return
status=0
for _ in $(seq 100); do
    kill -0 "$demo_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$demo_pid" 2>/dev/null && fail "the key did not end the demo"
wait "$demo_pid" || status=$?
demo_pid=""
[[ $status -eq 0 ]] || fail "exit code $status after the key, not 0: $(cat "$work/demo.log")"
[[ "$(head -c 8 "$work/shot.png" | od -An -tx1 | tr -d ' \n')" == "89504e470d0a1a0a" ]] ||
    fail "no PNG screenshot was written when the display ended"

# A program ended by SIGTERM while its window is open still leaves its screenshot.
rm -f "$work/shot.png"
STN_SCREENSHOT="$work/shot.png" "$demo" </dev/null >"$work/demo.log" 2>&1 &
demo_pid=$!
timeout 20 xdotool search --sync --onlyvisible --name '^Station Clock$' >/dev/null ||
    fail "no window appeared for the SIGTERM run"
# The signal ends the program through its exit path once it is waiting for keys again.
sleep 1
kill -TERM "$demo_pid"
wait "$demo_pid" || true
demo_pid=""
[[ -s "$work/shot.png" ]] || fail "no screenshot after SIGTERM"
echo "PASS"
