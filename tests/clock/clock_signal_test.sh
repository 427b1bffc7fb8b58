#!/usr/bin/env bash
# Ends stnclock-vga, showing its window (a real X server, Xvfb) and started from a real terminal,
# by SIGTERM, SIGHUP and SIGINT: each time it exits with 128 plus the signal and gives the
# terminal back as it was.
# Usage: clock_signal_test.sh BIN_DIR
set -euo pipefail
bin="$(cd "$1" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../terminal_signal.bash"
start_pane_session stnclock-signal-test

start_test_display 241 290 "$work/xvfb.log"

cp "$here/../../docs/example/CALLSIGN.CFG" "$work/"
window_shown="xdotool search --onlyvisible --class '^stnclock-vga$' >/dev/null"
for signal in TERM HUP INT; do
    signal_ends_program "$signal" "$work" "$window_shown" env TERM=xterm-256color "$bin/stnclock-vga"
done
echo "PASS"
