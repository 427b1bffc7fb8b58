#!/usr/bin/env bash
# Station files as a user may write them, read back on the clock's face in a real terminal (a
# private tmux server) on a faked wall clock: with CR LF as stnprep writes them, a line feed alone
# as every editor on Linux writes them, a carriage return alone, and a mix of the three, the face
# shows the class line and the comment, and in ZT mode the UTC that the fourth line's hours give.
# Usage: clock_station_file_test.sh BIN_DIR FAKETIME_LIBRARY
set -euo pipefail
bin="$(cd "$1" && pwd)"
faketime_library="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../terminal_pane.bash"
source "$here/../../scripts/faketime.bash"
start_pane_session stnclock-station-file-test
faketime_preload="$(faked_clock_preload "$faketime_library" "$bin")" || fail "no faked clock"

# Local time is UTC and the file's hours to UTC are -5, so 12:00 shows as 07:00 UTC.
pane_columns=80 pane_rows=24 open_pane xterm-256color "$work" \
    -e "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
    -e "LSAN_OPTIONS=${LSAN_OPTIONS:-}" -e TZ=UTC

has_frame() {
    grep -q . "$work/trace" 2>/dev/null
}

while read -r name bytes; do
    # shellcheck disable=SC2059  # the bytes are a printf format of their own
    printf "$bytes" >"$work/CALLSIGN.CFG"
    rm -f "$work/trace" "$work/rc"
    type_line "clear; env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER LD_PRELOAD='$faketime_preload' FAKETIME='@2026-03-14 12:00:30' DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1 SDL_AUDIODRIVER=dummy STN_TRACE_FRAMES=trace '$bin/stnclock-vga' ZT; echo \$? >rc"
    wait_until "$name: the first face" has_frame
    wait_for_screen "\(General Class License\)"
    wait_for_screen "Portable station"
    read -r _ shown <"$work/trace"
    [[ $shown == "07:00 UTC" ]] || fail "$name: the face shows '$shown', not 07:00 UTC"
    keys q
    wait_for_file "$work/rc"
    [[ "$(cat "$work/rc")" == 0 ]] || fail "$name: exit code $(cat "$work/rc")"
    echo "$name: the class line, the comment and 07:00 UTC on the face"
done <<'FILES'
CR-LF Q1ABC\r\nGeneral\r\nPortable station\r\n-5\r\n
LF Q1ABC\nGeneral\nPortable station\n-5\n
CR Q1ABC\rGeneral\rPortable station\r-5\r
mixed Q1ABC\nGeneral\r\nPortable station\r-5\n
FILES
echo "PASS"
