#!/usr/bin/env bash
# The clock asked for the picture on the screen itself (STN_DISPLAY=kms) where it cannot have it,
# in a real terminal (a private tmux server) that is no virtual console: it draws in the terminal's
# characters instead, a key ends it with 0, and the reason stands on the terminal below what it
# left. The virtual console itself is the boot test's (scripts/boot-test.sh).
# Usage: clock_kms_fallback_test.sh BIN_DIR
set -euo pipefail
bin="$(cd "$1" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../terminal_pane.bash"
start_pane_session stnclock-kms-fallback-test
printf 'Q1ABC\r\nGeneral\r\nPortable station\r\n-5\r\n' >"$work/CALLSIGN.CFG"

open_pane linux "$work" -e "ASAN_OPTIONS=${ASAN_OPTIONS:-}" -e "LSAN_OPTIONS=${LSAN_OPTIONS:-}"
type_line "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER STN_DISPLAY=kms '$bin/stnclock-vga'; echo \"status \$?\""
wait_for_screen 'AMATEUR RADIO STATION'
keys x
wait_for_screen '^status '
screen | grep -qx 'status 0' || fail "the clock ended so: $(screen)"
screen | grep -q "^Cannot show the picture on the console's screen: ." ||
    fail "no reason for the terminal's characters: $(screen)"
echo "PASS: $(screen | grep '^Cannot show')"
