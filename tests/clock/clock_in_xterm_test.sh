#!/usr/bin/env bash
# The clock drawn in a real xterm (Xvfb) chosen with STN_DISPLAY=terminal: as a VT340, which
# answers that it shows sixel pictures, the window read back is the saved screen itself, scaled;
# as a plain xterm the callsign's and the time's cells are there in their period colours.
# Usage: clock_in_xterm_test.sh BIN_DIR FAKETIME_LIBRARY
set -euo pipefail
bin="$(cd "$1" && pwd)"
faketime_library="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../../scripts/faketime.bash"
source "$here/../terminal_pane.bash"
start_pane_session stnclock-in-xterm-test
start_test_display 541 590 "$work/xvfb.log"
faketime_preload="$(faked_clock_preload "$faketime_library" "$bin")" || exit 1
printf 'Q1ABC\r\nGeneral\r\nPortable station\r\n-5\r\n' >"$work/CALLSIGN.CFG"

# Usage: run_in_xterm NAME [xterm options...]
# The clock in an xterm of 80x24 on a fake clock early in a minute, so that the window read back
# and the screen saved at the clock's end show the same time; leaves NAME.xwd and NAME.png.
run_in_xterm() {
    local name="$1"
    shift
    rm -f "$work/pid" "$work/frames"
    cat >"$work/$name.sh" <<SCRIPT
cd '$work'
echo \$\$ >pid
exec env LD_PRELOAD='$faketime_preload' FAKETIME='@2026-03-14 12:00:03' DONT_FAKE_MONOTONIC=1 \
    NO_FAKE_STAT=1 TZ=UTC STN_DISPLAY=terminal SDL_AUDIODRIVER=dummy \
    ASAN_OPTIONS='${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0' \
    STN_SCREENSHOT='$work/$name.png' STN_TRACE_FRAMES='$work/frames' '$bin/stnclock-vga' MT
SCRIPT
    LANG=C.UTF-8 xterm "$@" -tn xterm-256color -fa "DejaVu Sans Mono" -fs 10 -geometry 80x24 \
        -e bash "$work/$name.sh" 2>"$work/$name-xterm.log" &
    local xterm_pid=$!
    wait_for_file "$work/frames"
    sleep 1
    local window
    window="$(timeout 20 xdotool search --sync --onlyvisible --pid "$xterm_pid" | head -n 1)" ||
        fail "$name: no xterm window"
    xwd -silent -id "$window" >"$work/$name.xwd"
    kill -TERM "$(cat "$work/pid")"
    wait "$xterm_pid" || true
    wait_for_file "$work/$name.png"
}

run_in_xterm sixel -ti vt340
"$bin/window_picture_check" --in-terminal "$work/sixel.xwd" "$work/sixel.png" 2>"$work/check.log" ||
    fail "xterm -ti vt340: the window is not the saved screen: $(cat "$work/check.log")"
echo "xterm -ti vt340: the window shows the saved screen as a sixel picture ($(tail -n 1 "$work/check.log"))"

run_in_xterm cells
# The callsign's light cyan and the time's yellow as the 256-colour palette's nearest.
"$bin/window_picture_check" --colour "$work/cells.xwd" 5fffff 5 35 2>"$work/check.log" ||
    fail "xterm: no callsign in light cyan: $(cat "$work/check.log")"
"$bin/window_picture_check" --colour "$work/cells.xwd" ffff5f 50 75 2>"$work/check.log" ||
    fail "xterm: no time in yellow: $(cat "$work/check.log")"
! "$bin/window_picture_check" --in-terminal "$work/cells.xwd" "$work/cells.png" 2>/dev/null ||
    fail "xterm: a plain xterm was sent a picture"
echo "xterm: the callsign's and the time's cells in their colours"
echo "PASS"
