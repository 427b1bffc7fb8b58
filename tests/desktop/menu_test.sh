#!/usr/bin/env bash
# The menu's "Station Clock" as a fresh user meets it, on a real X server (Xvfb) with a real
# terminal (xterm as the desktop's x-terminal-emulator): the entry's command opens the setup in
# the terminal, the keys typed there fill the form in and answer Y, and then the clock's window
# shows the callsign typed. Started again, with the station file there, the entry opens the clock
# directly.
# Usage: menu_test.sh BIN_DIR
set -euo pipefail
bin="$(cd "$1" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../process_test.bash"
source "$here/../../scripts/headless_screenshot.bash"
work="$(mktemp -d)"
xvfb_pid=""
entry_pid=""
cleanup() {
    if [[ -n "$entry_pid" ]]; then kill "$entry_pid" 2>/dev/null || true; fi
    if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    if [[ -n "${KEEP_WORK:-}" ]]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

start_test_display 441 490 "$work/xvfb.log"

# A fresh user whose desktop terminal is xterm, with the built programs on the PATH as the package
# installs them. The clock keeps its last picture, so the test can see what the window showed.
export HOME="$work/home"
mkdir "$HOME"
unset XDG_CONFIG_HOME
mkdir "$work/terminal"
ln -s "$(command -v xterm)" "$work/terminal/x-terminal-emulator"
export PATH="$work/terminal:$bin:$PATH"
export SDL_AUDIODRIVER=dummy
export STN_SCREENSHOT="$work/shot.png"
folder="$HOME/.config/stnclock"
read -r -a entry_command < <(sed -n 's/^Exec=//p' "$here/../../packaging/stnclock.desktop")

# Window id of the first visible window of the given class, waiting up to 20 seconds.
find_window() {
    timeout 20 xdotool search --sync --onlyvisible --class "^$1$" 2>/dev/null | head -n 1
}

# Types into a window as its user would, keys one by one.
type_into() {
    local window=$1
    shift
    xdotool windowfocus --sync "$window"
    for keys in "$@"; do
        xdotool type --delay 30 -- "$keys"
        xdotool key Return
        sleep 0.3
    done
}

# Waits until the setup runs in the terminal: xterm runs the launcher, the launcher stnprep. The
# setup is found by its command line: in a cross build's tests the process is the emulator.
wait_for_setup() {
    local terminal_pid=$1 launcher_pid
    for _ in $(seq 100); do
        launcher_pid="$(pgrep -P "$terminal_pid" | head -n 1)" &&
            pgrep -P "$launcher_pid" -f stnprep >/dev/null && return 0
        sleep 0.1
    done
    fail "the setup did not start in the terminal"
}

"${entry_command[@]}" &
entry_pid=$!
terminal="$(find_window xterm)" || true
[[ -n $terminal ]] || fail "the menu entry opened no terminal"
wait_for_setup "$(xdotool getwindowpid "$terminal")"
sleep 0.5
type_into "$terminal" W9XYZ e "Club station" 6 Y
clock="$(find_window stnclock-vga)" || true
[[ -n $clock ]] || fail "no clock window appeared after the setup"
[[ "$(head -n 1 "$folder/CALLSIGN.CFG" | tr -d '\r')" == W9XYZ ]] ||
    fail "the station file holds: $(cat -v "$folder/CALLSIGN.CFG")"
sleep 1
[[ -z "$(xdotool search --onlyvisible --class '^xterm$' 2>/dev/null)" ]] ||
    fail "the setup's terminal stayed open beside the clock"
wait "$entry_pid" || fail "the menu entry's command ended with an error"
clock_pid="$(xdotool getwindowpid "$clock")"
xdotool windowfocus --sync "$clock"
xdotool key x
for _ in $(seq 100); do
    kill -0 "$clock_pid" 2>/dev/null || break
    sleep 0.1
done
[[ -s $STN_SCREENSHOT ]] || fail "the clock kept no picture"
mv "$STN_SCREENSHOT" "$work/first.png"
echo "first start: the setup in xterm, then the clock"

# The clock's own picture of the same station file, headless: its banner (everything above the
# time) must be the window's.
banner() {
    pngtopnm "$1" | pamcut -top 0 -height 230 | md5sum
}
(cd "$folder" && headless_screenshot "$work/reference.png" "$bin/stnclock-vga")
[[ "$(banner "$work/first.png")" == "$(banner "$work/reference.png")" ]] ||
    fail "the window's banner is not the one of the station typed"
echo "the window showed the callsign typed"

# With the station file there, the entry starts the clock at once and opens no terminal.
"${entry_command[@]}" &
entry_pid=$!
clock="$(find_window stnclock-vga)" || true
[[ -n $clock ]] || fail "with a station file, no clock window appeared"
[[ -z "$(xdotool search --onlyvisible --class '^xterm$' 2>/dev/null)" ]] ||
    fail "with a station file, a terminal opened"
xdotool windowfocus --sync "$clock"
xdotool key x
wait "$entry_pid" || fail "with a station file, the entry's command ended with an error"
entry_pid=""
echo "with a station file: the clock directly"
echo "PASS"
