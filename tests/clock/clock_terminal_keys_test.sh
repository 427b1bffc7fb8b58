#!/usr/bin/env bash
# The clock with its window open (Xvfb), started from an interactive shell in a real terminal (a
# private tmux server): a key typed in the terminal ends it with 0, the terminal's Ctrl-Break key
# (Ctrl-\) with "^C" and 255; started with `&` it opens its window and runs on instead of stopping
# for the terminal; under nohup it outlives SIGHUP. Then, headless, under several TERMs: the
# clock's screen control is sent without padding marks, and a key ends it; and in a terminal
# larger than the console, nothing written before stays on the screen.
# Usage: clock_terminal_keys_test.sh BIN_DIR
set -euo pipefail
bin="$(cd "$1" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../terminal_pane.bash"
start_pane_session stnclock-terminal-keys-test

start_test_display 191 240 "$work/xvfb.log"
printf 'Q1ABC\r\nGeneral\r\nPortable station\r\n-5\r\n' >"$work/CALLSIGN.CFG"

wait_for_window() {
    timeout 20 xdotool search --sync --onlyvisible --class '^stnclock-vga$' >/dev/null ||
        fail "$1: no window appeared:
$(screen)"
}

# The clock in the pane's foreground with its window open, ended by keys sent to the pane.
foreground_case() {
    local name="$1" key="$2" code="$3" shown="$4"
    rm -f "$work/rc" "$work/before" "$work/after"
    open_pane xterm "$work" -e "DISPLAY=$DISPLAY" -e "ASAN_OPTIONS=${ASAN_OPTIONS:-}" -e "LSAN_OPTIONS=${LSAN_OPTIONS:-}"
    type_line "stty -g >before; '$bin/stnclock-vga'; echo \$? >rc.new; mv rc.new rc; stty -g >after"
    wait_for_window "$name"
    keys "$key"
    wait_for_file "$work/rc"
    [[ "$(cat "$work/rc")" == "$code" ]] || fail "$name: exit code $(cat "$work/rc"), not $code"
    wait_for_screen "$shown"
    wait_for_file "$work/after"
    cmp -s "$work/before" "$work/after" || fail "$name: terminal settings changed"
    close_pane
}

foreground_case "a key in the terminal" q 0 '^\$'
# tmux's name for Ctrl-\ ends in a backslash, not an escaped quote.
# shellcheck disable=SC1003
foreground_case "Ctrl-\\ in the terminal" 'C-\' 255 '^\^C( |$)'
echo "keys typed in the launching terminal reach the clock: q gives 0, Ctrl-\\ gives ^C and 255"

# Started in the background, the clock leaves the terminal alone and runs with its window.
rm -f "$work/rc"
open_pane xterm "$work" -e "DISPLAY=$DISPLAY" -e "ASAN_OPTIONS=${ASAN_OPTIONS:-}" -e "LSAN_OPTIONS=${LSAN_OPTIONS:-}"
type_line "'$bin/stnclock-vga' &"
wait_for_window "started with &"
sleep 1
type_line "jobs >jobs.txt"
wait_for_file "$work/jobs.txt"
grep -q Running "$work/jobs.txt" || fail "started with &: $(cat "$work/jobs.txt")"
type_line "kill %1; wait %1; echo \$? >rc"
wait_for_file "$work/rc"
[[ "$(cat "$work/rc")" == 143 ]] || fail "started with &: SIGTERM gave $(cat "$work/rc")"
close_pane
echo "started with &: the window opens and the job runs on"

# nohup's ignored SIGHUP stays ignored.
rm -f "$work/rc" "$work/jobs.txt"
open_pane xterm "$work" -e "DISPLAY=$DISPLAY" -e "ASAN_OPTIONS=${ASAN_OPTIONS:-}" -e "LSAN_OPTIONS=${LSAN_OPTIONS:-}"
type_line "nohup '$bin/stnclock-vga' >/dev/null 2>&1 &"
wait_for_window nohup
type_line "kill -HUP %1; sleep 1; jobs >jobs.txt"
wait_for_file "$work/jobs.txt"
grep -q Running "$work/jobs.txt" || fail "nohup: SIGHUP ended the clock: $(cat "$work/jobs.txt")"
type_line "kill %1; wait %1; echo \$? >rc"
wait_for_file "$work/rc"
close_pane
echo "nohup: SIGHUP ignored, the clock runs on"

# Headless, the clock clears the text screen through terminfo and ends on a key in the terminal.
for term in xterm vt100 vt220 linux screen; do
    rm -f "$work/rc" "$work/bytes"
    open_pane "$term" "$work" -e SDL_VIDEODRIVER=dummy -e "ASAN_OPTIONS=${ASAN_OPTIONS:-}" -e "LSAN_OPTIONS=${LSAN_OPTIONS:-}"
    tmux -L "$socket" pipe-pane -o "cat >>'$work/bytes'"
    type_line "'$bin/stnclock-vga'; echo \$? >rc"
    sleep 1
    keys q
    wait_for_file "$work/rc"
    [[ "$(cat "$work/rc")" == 0 ]] || fail "TERM=$term: exit code $(cat "$work/rc")"
    ! grep -q '\$<' "$work/bytes" || fail "TERM=$term: padding marks sent as text"
    close_pane
    echo "TERM=$term: headless clock ended by a key, no padding marks"
done

# The clock's clear blanks the whole terminal, beyond the console's 80x25, while it runs and
# after it ends; the terminal's settings are given back.
rm -f "$work/rc" "$work/before" "$work/after" "$work/frames"
pane_columns=132 pane_rows=43 open_pane xterm "$work" -e SDL_VIDEODRIVER=dummy \
    -e "STN_TRACE_FRAMES=$work/frames" -e "ASAN_OPTIONS=${ASAN_OPTIONS:-}" -e "LSAN_OPTIONS=${LSAN_OPTIONS:-}"
type_line "$(marker_fill 132 43); stty -g >before; '$bin/stnclock-vga'; echo \$? >rc.new; mv rc.new rc; stty -g >after"
wait_for_file "$work/frames"
expect_no_markers "132x43, while the clock runs"
keys q
wait_for_file "$work/rc"
[[ "$(cat "$work/rc")" == 0 ]] || fail "132x43: exit code $(cat "$work/rc")"
wait_for_file "$work/after"
cmp -s "$work/before" "$work/after" || fail "132x43: terminal settings changed"
expect_no_markers "132x43, after the clock"
close_pane
echo "132x43: nothing written before stays on the screen, settings given back"
echo "PASS"
