#!/usr/bin/env bash
# Runs each clock build (BIN_DIR/clock-builds.txt) in a real terminal (a private tmux server) with
# a real X server (Xvfb): one window appears, with no GL library loaded into the clock; the
# window's pixels, read back with xwd, are the saved screen scaled, at its first size, after a
# resize and after being hidden and shown again; the saved screen is the framebuffer, the size
# the build draws headless; the window may not be made smaller than that size made 4:3 by
# growing its short side, which keeps every line; a key typed into it ends the clock with exit
# code 0, an extended key does too, and the terminal's settings are the same afterwards.
# With no session bus named in the environment, the clock does not run dbus-launch to find one.
# A rig that never answers is told of on standard error once the clock has ended, below its last
# screen, not while the window shows it.
# Usage: clock_window_test.sh BIN_DIR
set -euo pipefail
bin="$(cd "$1" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../terminal_pane.bash"
source "$here/../../scripts/clock_builds.bash"
source "$here/../../scripts/headless_screenshot.bash"
start_pane_session stnclock-window-test

start_test_display 141 190 "$work/xvfb.log"

printf 'Q1ABC\r\nGeneral\r\nPortable station\r\n-5\r\n' >"$work/CALLSIGN.CFG"

# libdbus runs its own folder's dbus-launch first and the one on PATH only when that is missing,
# so the stand-in below is reached only on a machine without it.
mkdir -p "$work/path"
printf '#!/bin/sh\ntouch "%s/dbus-launch-ran"\nexit 1\n' "$work" >"$work/path/dbus-launch"
chmod +x "$work/path/dbus-launch"
watch_dbus_launch=1
if [[ -e /usr/bin/dbus-launch ]]; then
    watch_dbus_launch=0
    echo "dbus-launch is installed: whether the clock runs it is not checked here"
fi

# Width and height of a PNG, from its header.
png_size() {
    od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'
}

# The smallest window that shows a screen of WIDTHxHEIGHT at 4:3 with every pixel: the short side
# grown, rounded up.
smallest_window() {
    local width="${1%x*}" height="${1#*x}"
    local height_for_width=$(((width * 3 + 3) / 4))
    if ((height_for_width >= height)); then
        echo "${width}x$height_for_width"
    else
        echo "$(((height * 4 + 2) / 3))x$height"
    fi
}

# The face shows minutes, not seconds: a run that stays within one minute keeps one picture, so
# the window read back during the run and the screen saved at its end must agree.
wait_for_early_in_a_minute() {
    while ((10#$(date +%S) > 45)); do
        sleep 1
    done
}

# Usage: check_picture BUILD WHAT XWD_FILE SCREEN_PNG
check_picture() {
    "$bin/window_picture_check" "$3" "$4" 2>"$work/check.log" ||
        fail "$1: the window $2 is not the saved screen scaled: $(tail -n 3 "$work/check.log")"
}

# build, key to end it with (xdotool's name)
run_build() {
    local build="$1" key="$2"
    local out="$work/$build"
    mkdir -p "$out"
    (cd "$work" && headless_screenshot "$out/headless.png" "$bin/stnclock-$build") ||
        fail "$build: no headless screen"
    local size smallest
    size="$(png_size "$out/headless.png")"
    smallest="$(smallest_window "$size")"
    wait_for_early_in_a_minute
    cat >"$out/run.sh" <<SCRIPT
cd '$work'
stty -g >'$out/before'
status=0
unset DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR
PATH='$work/path':\$PATH STN_SCREENSHOT='$out/shot.png' '$bin/stnclock-$build' ZT 2>'$out/stderr' || status=\$?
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

    local pid
    pid="$(xdotool getwindowpid "$window")"
    if grep -Eq 'libGL|libEGL|libLLVM|_dri\.so' "/proc/$pid/maps"; then
        fail "$build: GL is loaded: $(grep -Eo '[^/ ]*(libGL|libEGL|libLLVM|_dri\.so)[^ ]*' "/proc/$pid/maps" | sort -u | tr '\n' ' ')"
    fi
    xwd -silent -id "$window" >"$out/window.xwd"
    xprop -id "$window" WM_NORMAL_HINTS | grep -q "minimum size: ${smallest/x/ by }" ||
        fail "$build: the window's smallest size is not $smallest: $(xprop -id "$window" WM_NORMAL_HINTS)"
    # Moved first, so the larger window stays on the screen and xwd can read all of it.
    xdotool windowmove --sync "$window" 0 0
    xdotool windowsize --sync "$window" 1100 500
    sleep 1
    xwd -silent -id "$window" >"$out/resized.xwd"
    # Hidden and shown again, the window has lost its picture: the X server's expose, made long
    # after the first picture, must bring it back.
    xdotool windowunmap --sync "$window"
    xdotool windowmap --sync "$window"
    sleep 1
    xwd -silent -id "$window" >"$out/shown-again.xwd"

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
    if ((watch_dbus_launch)) && [[ -e "$work/dbus-launch-ran" ]]; then
        fail "$build: with no session bus the clock ran dbus-launch to look for one"
    fi
    check_picture "$build" "at its first size" "$out/window.xwd" "$out/shot.png"
    check_picture "$build" "resized to 1100x500" "$out/resized.xwd" "$out/shot.png"
    check_picture "$build" "hidden and shown again" "$out/shown-again.xwd" "$out/shot.png"
    close_pane
    echo "$build: one window without GL, the screen scaled in it before and after a resize and" \
        "after being hidden," \
        "ended by $key with exit code 0, terminal as before"
}

# A printable key, a function key and a cursor key, in turn.
keys_to_end=(x F1 Right)
index=0
for build in $(clock_builds "$bin"); do
    run_build "$build" "${keys_to_end[index % ${#keys_to_end[@]}]}"
    index=$((index + 1))
done

# The line for a rig that does not answer, on standard error to the terminal the clock runs in:
# written there at once it would stand among the console's cells until the end's clear wiped it.
rig_line_after_the_end() {
    open_pane xterm "$work" -e "DISPLAY=$DISPLAY" -e "ASAN_OPTIONS=${ASAN_OPTIONS:-}" \
        -e "LSAN_OPTIONS=${LSAN_OPTIONS:-}"
    # Nothing listens on port 1 of the loopback: the rig is refused at once.
    type_line "STN_TRACE_FRAMES='$work/rig-frames' '$bin/stnclock-vga' --rig=127.0.0.1:1; echo \"rc=\$?\""
    local window
    window="$(timeout 20 xdotool search --sync --onlyvisible --class '^stnclock-vga$' | head -n 1)" ||
        fail "rig: no window appeared"
    wait_until "RIG ? on the clock's screen" grep -q 'RIG ?' "$work/rig-frames"
    ! screen | grep -q 'Rig:' || fail "rig: the rig's line came while the clock ran:
$(screen)"
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers x
    wait_for_screen '^rc=0 *$'
    [[ "$(screen | grep -c '^Rig: no answer from 127.0.0.1:1; retrying$')" == 1 ]] ||
        fail "rig: not one line for the rig after the end:
$(screen)"
    close_pane
    echo "rig that does not answer: its line once, after the clock ended, below its screen"
}
rig_line_after_the_end
echo "PASS"
