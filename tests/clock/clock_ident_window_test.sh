#!/usr/bin/env bash
# Runs each clock build with the identification timer (--ident) in a real terminal (a private tmux
# server) with a real X server (Xvfb), on a faked wall clock that stands still at the time the test
# writes into a file. The window's pixels, read back with xwd, are the committed pictures: the
# plain clock's while the timer is idle, the count just after Space in the window, ID NOW ten
# minutes later. Backspace in the terminal stops the timer, a left click on the window starts it, a
# right click stops it, Space in the terminal starts it, and q in the window ends the clock with
# exit code 0 (Ctrl-\ in the terminal, for Ctrl-Break, with 255). A bad N ends the clock with exit
# code 2 and one line, before anything is drawn.
# Usage: clock_ident_window_test.sh BIN_DIR FAKETIME_LIBRARY
set -euo pipefail
bin="$(cd "$1" && pwd)"
faketime_library="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
pictures="$here/../../docs/screenshots"
source "$here/../terminal_pane.bash"
source "$here/../../scripts/faketime.bash"
start_pane_session stnclock-ident-test
faketime_preload="$(faked_clock_preload "$faketime_library" "$bin")" || exit 1

start_test_display 491 540 "$work/xvfb.log"
cp "$here/../../docs/example/CALLSIGN.CFG" "$work/"

# A bad N: one line on the standard error, exit code 2, no window and no screen at all.
status=0
(cd "$work" && STN_SCREENSHOT="$work/bad.png" "$bin/stnclock-vga" MT --ident=61 \
    </dev/null >"$work/bad.out" 2>"$work/bad.err") || status=$?
[[ $status -eq 2 ]] || fail "--ident=61 ended with $status, not 2"
[[ ! -s "$work/bad.out" && ! -e "$work/bad.png" ]] || fail "--ident=61 drew: $(cat "$work/bad.out")"
if [[ "$(wc -l <"$work/bad.err")" -ne 1 ]] || ! grep -q -- '--ident=61.*1 to 60' "$work/bad.err"; then
    fail "--ident=61 said: $(cat "$work/bad.err")"
fi
echo "--ident=61: one line naming it and the range, exit code 2, nothing drawn"

# Sets the faked clock, which stands still there until it is set again.
set_time() {
    set_faked_clock "$work/faketime" "2026-01-05 $1"
}

# Waits until the newest line of the clock's frame trace matches the extended regular expression.
wait_for_frame() {
    local _
    for _ in $(seq 300); do
        tail -n 1 "$out/trace" 2>/dev/null | grep -Eq -- "$1" && return 0
        sleep 0.1
    done
    fail "$build: the clock never showed /$1/: $(tail -n 3 "$out/trace" 2>/dev/null)"
}

# Usage: expect_picture WHAT PICTURE   (a file name in docs/screenshots)
expect_picture() {
    xwd -silent -id "$window" >"$out/window.xwd"
    "$bin/window_picture_check" "$out/window.xwd" "$pictures/$2" 2>"$out/check.log" ||
        fail "$build: the window $1 is not $2: $(tail -n 3 "$out/check.log")"
}

# build, the end key (q in the window, or Ctrl-\ in the terminal) and its exit code
run_build() {
    build="$1"
    local end_key="$2" end_status="$3"
    out="$work/$build"
    mkdir -p "$out"
    set_time 09:05:10
    cat >"$out/run.sh" <<SCRIPT
cd '$work'
status=0
env LD_PRELOAD='$faketime_preload' FAKETIME_TIMESTAMP_FILE='$work/faketime' FAKETIME_NO_CACHE=1 \
    DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1 \
    ASAN_OPTIONS="\${ASAN_OPTIONS:+\$ASAN_OPTIONS:}verify_asan_link_order=0" \
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='$out/sound.raw' STN_TRACE_FRAMES='$out/trace' \
    '$bin/stnclock-$build' --ident 2>'$out/stderr' || status=\$?
echo "\$status" >'$out/rc'
SCRIPT
    tmux -L "$socket" new-session -d -x 80 -y 25 -e "DISPLAY=$DISPLAY" \
        -e "ASAN_OPTIONS=${ASAN_OPTIONS:-}" -e "LSAN_OPTIONS=${LSAN_OPTIONS:-}" \
        "bash '$out/run.sh'; sleep 60"
    window="$(timeout 20 xdotool search --sync --onlyvisible --class "^stnclock-$build$" | head -n 1)" ||
        fail "$build: no window appeared"
    wait_for_frame '9:05 am$'
    expect_picture "with the timer idle" "stnclock-$build.png"

    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers space
    wait_for_frame 'ID IN 10:00$'
    expect_picture "after Space" "stnclock-$build-ident-counting.png"
    set_time 09:15:10
    wait_for_frame '9:15 am \| ID NOW$'
    expect_picture "ten minutes after Space" "stnclock-$build-ident-due.png"

    tmux -L "$socket" send-keys BSpace
    wait_for_frame '9:15 am$'
    set_time 09:05:10
    wait_for_frame '9:05 am$'
    expect_picture "after Backspace in the terminal" "stnclock-$build.png"

    xdotool mousemove --window "$window" 200 150 click 1
    wait_for_frame 'ID IN 10:00$'
    expect_picture "after a left click" "stnclock-$build-ident-counting.png"
    xdotool click 3
    wait_for_frame '9:05 am$'
    expect_picture "after a right click" "stnclock-$build.png"
    tmux -L "$socket" send-keys Space
    wait_for_frame 'ID IN 10:00$'

    if [[ $end_key == q ]]; then
        xdotool key --clearmodifiers q
    else
        tmux -L "$socket" send-keys "$end_key"
    fi
    for _ in $(seq 100); do
        [[ -s "$out/rc" ]] && break
        sleep 0.1
    done
    [[ "$(cat "$out/rc" 2>/dev/null)" == "$end_status" ]] ||
        fail "$build: $end_key ended the clock with $(cat "$out/rc" 2>/dev/null), not $end_status:" \
            "$(cat "$out/stderr")"
    close_pane
    echo "$build: idle is the plain screen; Space, Backspace and the clicks act; ID IN 10:00" \
        "and ID NOW as committed; $end_key ends it with exit code $end_status"
}

run_build vga q 0
run_build ega q 0
# tmux's name for Ctrl-\ ends in a backslash, not an escaped quote.
# shellcheck disable=SC1003
run_build cga 'C-\' 255
echo "PASS"
