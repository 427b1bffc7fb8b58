#!/usr/bin/env bash
# STN_FULLSCREEN=1 under a real X server (Xvfb, 1280x1024, not 4:3), with no window manager and
# under a small one (openbox): the clock's one window covers the whole screen, and the screen
# read back from the X server is the saved screen scaled 4:3 into it with black beside it, every
# text there, each build in turn. Without a window manager nobody grants full screen, so the
# window must take the screen's place and size itself.
# Usage: clock_fullscreen_test.sh BIN_DIR FAKETIME_LIBRARY
set -euo pipefail
bin="$(cd "$1" && pwd)"
faketime_library="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../terminal_pane.bash"
source "$here/../../scripts/clock_builds.bash"
source "$here/../../scripts/faketime.bash"
start_pane_session stnclock-fullscreen-test
start_test_display 941 990 "$work/xvfb.log"
faketime_preload="$(faked_clock_preload "$faketime_library" "$bin")" || fail "no faked clock"
printf 'Q1ABC\r\nGeneral\r\nPortable station\r\n-5\r\n' >"$work/CALLSIGN.CFG"
manager_pid=""
probe_pid=""
trap '[[ -z $probe_pid ]] || kill "$probe_pid" 2>/dev/null; [[ -z $manager_pid ]] || kill "$manager_pid" 2>/dev/null; end_pane_session' EXIT

root_size="$(xwininfo -root | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')"

# The window's place and size on the screen, as X puts it: XxY+LEFT+TOP.
window_place() {
    xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h "+" x "+" y}'
}

# Usage: run_full_screen CASE BUILD
# On a fake clock early in a minute, so that the screen read back and the screen saved at the
# clock's end show the same time.
run_full_screen() {
    local name="$1 stnclock-$2" out="$work/$1-$2"
    mkdir -p "$out"
    (cd "$work" && exec env LD_PRELOAD="$faketime_preload" FAKETIME='@2026-03-14 12:00:03' \
        DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1 TZ=UTC SDL_AUDIODRIVER=dummy STN_FULLSCREEN=1 \
        STN_SCREENSHOT="$out/shot.png" \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
        "$bin/stnclock-$2" MT </dev/null >"$out/stdout" 2>"$out/stderr") &
    local clock_pid=$!
    local window
    window="$(timeout 20 xdotool search --sync --onlyvisible --class "^stnclock-$2$" | head -n 1)" ||
        fail "$name: no window appeared"
    # A window manager may take a moment to grant full screen.
    wait_until "$name: the window covering the screen ($root_size+0+0, not $(window_place "$window"))" \
        test "$(window_place "$window")" == "$root_size+0+0"
    sleep 0.5
    xwd -silent -root >"$out/screen.xwd"
    kill -TERM "$clock_pid"
    wait "$clock_pid" || true
    wait_for_file "$out/shot.png"
    "$bin/window_picture_check" "$out/screen.xwd" "$out/shot.png" 2>"$out/check.log" ||
        fail "$name: the screen is not the saved screen scaled 4:3: $(tail -n 3 "$out/check.log")"
    echo "$name: the window covers the $root_size screen, the saved screen scaled 4:3 in it"
}

for build in $(clock_builds "$bin"); do
    run_full_screen "no-window-manager" "$build"
done

# Openbox names itself on the root window before it manages windows, and a window mapped while
# it starts may stay unmanaged and unmapped for good: probe windows are mapped, each given 3 s,
# until one is taken in.
manages_a_window() {
    xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q '# 0x'
}
end_probe() {
    kill "$probe_pid" 2>/dev/null || true
    wait "$probe_pid" 2>/dev/null || true
    probe_pid=""
}
probe_taken_in() {
    local _ taken=1
    xterm -e sleep 120 2>/dev/null &
    probe_pid=$!
    for _ in $(seq 30); do
        if manages_a_window; then
            taken=0
            break
        fi
        sleep 0.1
    done
    end_probe
    return "$taken"
}
openbox >"$work/openbox.log" 2>&1 &
manager_pid=$!
taken=""
for _ in $(seq 10); do
    probe_taken_in && taken=yes && break
done
[[ -n $taken ]] || fail "openbox took in none of 10 probe windows"
wait_until "openbox letting the probe go" eval '! manages_a_window'
for build in $(clock_builds "$bin"); do
    run_full_screen "openbox" "$build"
done
echo "PASS"
