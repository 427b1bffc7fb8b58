#!/usr/bin/env bash
# Runs each clock build in a real terminal (a private tmux server) with a real X server (Xvfb):
# one window appears, a key typed into it ends the clock with exit code 0, an extended key does
# too, and the terminal's settings are the same afterwards as before.
# Usage: clock_window_test.sh BIN_DIR
set -euo pipefail
bin="$(cd "$1" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../process_test.bash"
work="$(mktemp -d)"
socket="stnclock-window-test-$$"
xvfb_pid=""
cleanup() {
    tmux -L "$socket" kill-server 2>/dev/null || true
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    [[ -n "${KEEP_WORK:-}" ]] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT

start_test_display 141 190 "$work/xvfb.log"

printf 'Q1ABC\r\nGeneral\r\nPortable station\r\n-5\r\n' >"$work/CALLSIGN.CFG"

# Width and height of a PNG, from its header.
png_size() {
    od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'
}

# build, key to end it with (xdotool's name), the framebuffer's size
run_build() {
    local build="$1" key="$2" size="$3"
    local out="$work/$build"
    mkdir -p "$out"
    cat >"$out/run.sh" <<SCRIPT
cd '$work'
stty -g >'$out/before'
status=0
STN_SCREENSHOT='$out/shot.png' '$bin/stnclock-$build' ZT 2>'$out/stderr' || status=\$?
echo "\$status" >'$out/rc'
stty -g >'$out/after'
SCRIPT
    tmux -L "$socket" new-session -d -x 80 -y 25 -e "DISPLAY=$DISPLAY" -e "ASAN_OPTIONS=${ASAN_OPTIONS:-}" -e "LSAN_OPTIONS=${LSAN_OPTIONS:-}" "bash '$out/run.sh'; sleep 60"
    # Found by class (the program's name): with the terminal console's locale in force the title's
    # WM_NAME is stored as UTF-8, which xdotool's --name does not read.
    local window
    window="$(timeout 20 xdotool search --sync --onlyvisible --class "^stnclock-$build$" | head -n 1)" ||
        fail "$build: no window appeared"
    sleep 0.5
    local count
    count="$(xdotool search --onlyvisible --class "^stnclock-$build$" | wc -l)"
    [[ $count -eq 1 ]] || fail "$build: $count windows shown, not one"

    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers "$key"
    for _ in $(seq 100); do
        [[ -s "$out/after" ]] && break
        sleep 0.1
    done
    [[ -s "$out/after" ]] || fail "$build: the key $key did not end the clock"
    [[ "$(cat "$out/rc")" == 0 ]] ||
        fail "$build: exit code $(cat "$out/rc") after $key, not 0: $(cat "$out/stderr")"
    cmp -s "$out/before" "$out/after" ||
        fail "$build: terminal settings changed: $(cat "$out/before") -> $(cat "$out/after")"
    [[ "$(png_size "$out/shot.png")" == "$size" ]] ||
        fail "$build: the screen was $(png_size "$out/shot.png"), not $size"
    tmux -L "$socket" kill-server 2>/dev/null || true
    echo "$build: one window, ended by $key with exit code 0, terminal as before"
}

run_build vga x 640x480
run_build ega F1 640x350
run_build cga Right 320x200
echo "PASS"
