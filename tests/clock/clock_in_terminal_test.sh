#!/usr/bin/env bash
# The clock without a window system, drawn in a real terminal (a private tmux server) on a faked
# wall clock: every small text is found verbatim on the screen at 80x24 (each build), 132x43 and
# with TERM=linux (half blocks only); the time drawn in blocks is read back by an OCR program at
# 80x24, 80x25 and 160x50 (the Linux console's), 132x43 and 200x60, every digit; a terminal that
# cannot hide its cursor has it parked in the bottom left corner; a minute change sends only a few
# hundred bytes; a resize draws the screen again at the new size, and so does `fg` after Ctrl-Z;
# a key ends it with 0, Ctrl-\ with 255, and the terminal's settings are as before. A terminal too
# small, TERM=dumb and output to a file keep the period error line. Neither SDL nor Xlib is loaded. With a rig (Hamlib's dummy behind
# rigctld): ON THE AIR in red cells with the frequency and mode while it transmits, the receiving
# screen cell for cell once it no longer does; with rigctld stopped RIG ? and nothing else, the
# face still drawn at the next minute, a key ends the clock, and the rig's line comes below it (in a
# file given for standard error, at once).
# Usage: clock_in_terminal_test.sh BIN_DIR FAKETIME_LIBRARY
set -euo pipefail
bin="$(cd "$1" && pwd)"
faketime_library="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../terminal_pane.bash"
source "$here/../../scripts/faketime.bash"
start_pane_session stnclock-in-terminal-test
faketime_preload="$(faked_clock_preload "$faketime_library" "$bin")" || exit 1
printf 'Q1ABC\r\nGeneral\r\nPortable station\r\n-5\r\n' >"$work/CALLSIGN.CFG"
small_texts=("AMATEUR RADIO STATION" "(General Class License)" "Portable station" "Saturday"
    "March 14, 2026")
error_line="Graphics init error: Graphics hardware not detected"

# Usage: [build=NAME] [display=DISPLAY] open_clock_pane TERM COLUMNS ROWS FAKE_START [WORD...]
# A pane of that size whose shell runs the clock (stnclock-vga unless `build` names another, with
# no window system unless `display` names an X display) with
# MT and the WORDs (arguments, or a redirection) on a fake clock that starts at FAKE_START (UTC) and runs on with the real
# one, or, for a FAKE_START of "set_time", stands at the time that set_time wrote last; `rc` gets
# its exit code, `before` and `after` the settings.
open_clock_pane() {
    local term="$1" columns="$2" rows="$3" start="$4" faking
    shift 4
    faking="FAKETIME='@$start'"
    [[ $start != set_time ]] || faking="FAKETIME_TIMESTAMP_FILE='$work/faketime' FAKETIME_NO_CACHE=1"
    rm -f "$work/rc" "$work/before" "$work/after" "$work/bytes"
    open_pane "$term" "$work" -e "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
        -e "LSAN_OPTIONS=${LSAN_OPTIONS:-}" -e TZ=UTC
    tmux -L "$socket" resize-window -x "$columns" -y "$rows"
    type_line "clear; stty -g >before; env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ${display:+DISPLAY=$display} LD_PRELOAD='$faketime_preload' $faking DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1 SDL_AUDIODRIVER=dummy '$bin/stnclock-${build:-vga}' MT $*; echo \$? >rc.new; mv rc.new rc; stty -g >after"
}

set_time() {
    set_faked_clock "$work/faketime" "2026-03-14 $1"
}

# Ends the clock with the keys and checks the exit code and the terminal's settings.
end_clock_with() {
    local name="$1" key="$2" code="$3"
    keys "$key"
    wait_for_file "$work/rc"
    [[ "$(cat "$work/rc")" == "$code" ]] || fail "$name: exit code $(cat "$work/rc"), not $code"
    wait_for_file "$work/after"
    cmp -s "$work/before" "$work/after" || fail "$name: terminal settings changed"
}

# Usage: expect_small_texts NAME [TEXT...]   (every small text unless TEXTs are named)
expect_small_texts() {
    local name="$1" text
    shift
    local texts=("$@")
    ((${#texts[@]} > 0)) || texts=("${small_texts[@]}")
    for text in "${texts[@]}"; do
        wait_for_screen "${text//[()]/.}"
    done
    echo "$name: ${texts[*]} on the screen verbatim"
}
# At 132x43 the weekday is tall enough to be drawn in the large texts' blocks.
texts_at_132x43=("AMATEUR RADIO STATION" "(General Class License)" "Portable station"
    "March 14, 2026")

# 80x24: the texts, the time's blocks, then a minute change through pipe-pane.
open_clock_pane xterm-256color 80 24 "2026-03-14 12:00:52"
expect_small_texts "80x24"
# The window's libraries are not loaded for the terminal. The clock is found by its command line:
# in a cross build's tests the process is the emulator, which maps the program's libraries too.
pane_tty="$(tmux -L "$socket" display -p '#{pane_tty}')"
clock_pid="$(pgrep -t "${pane_tty#/dev/}" -f "$bin/stnclock-vga")" || fail "80x24: no clock process"
! grep -E 'libSDL2|libX11' "/proc/$clock_pid/maps" || fail "80x24: SDL or Xlib loaded"
screen | LC_ALL=C.UTF-8 grep -q '[▘▝▀▖▌▞▛▗▚▐▜▄▙▟█]' || fail "80x24: no block characters:
$(screen)"
tmux -L "$socket" pipe-pane -o "cat >>'$work/bytes'"
sleep 14  # past 12:01:00, and the seconds after it that change nothing
bytes=$(stat -c %s "$work/bytes")
((bytes > 100 && bytes < 1500)) || fail "80x24: a minute change sent $bytes bytes"
echo "80x24: the minute change sent $bytes bytes"
tmux -L "$socket" pipe-pane
tmux -L "$socket" resize-window -x 132 -y 43
wait_for_screen '^ {9}▛▀'
expect_small_texts "resized to 132x43" "${texts_at_132x43[@]}"
end_clock_with "q" q 0
wait_for_screen '^\$'
close_pane

open_clock_pane xterm 132 43 "2026-03-14 12:00:30"
expect_small_texts "132x43" "${texts_at_132x43[@]}"
# tmux's name for Ctrl-\ ends in a backslash, not an escaped quote.
# shellcheck disable=SC1003
end_clock_with "Ctrl-\\" 'C-\' 255
wait_for_screen '^\^C( |$)'
close_pane

# Stopped, the shell has the terminal (and runs the rest of its line); `fg` draws the whole screen
# again.
open_clock_pane xterm 80 24 "2026-03-14 12:00:30"
expect_small_texts "80x24"
keys C-z
wait_for_screen 'Stopped'
type_line "clear; fg"
expect_small_texts "after Ctrl-Z and fg"
keys q
wait_for_screen '^\$ *$'
close_pane

# EGA's callsign reaches into the heading's box; the heading stays a text of its own.
for other_build in ega cga; do
    build=$other_build open_clock_pane xterm-256color 80 24 "2026-03-14 12:00:30"
    expect_small_texts "stnclock-$other_build 80x24"
    end_clock_with "stnclock-$other_build 80x24" q 0
    close_pane
done

open_clock_pane linux 80 24 "2026-03-14 12:00:30"
expect_small_texts "TERM=linux"
! screen | LC_ALL=C.UTF-8 grep -q '[▘▝▖▌▞▛▗▚▐▜▙▟]' || fail "TERM=linux: characters the console font lacks:
$(screen)"
screen | LC_ALL=C.UTF-8 grep -q '[▀▄█]' || fail "TERM=linux: no half blocks"
end_clock_with "TERM=linux" q 0
close_pane

# The time read back from the cells by an OCR program (gocr), at the sizes operators run the
# clock in, the Linux console's among them: each digit told apart from the others (6 from 8), the
# colon a colon. The three times hold every digit.
read_time=""
reads_time() {
    tmux -L "$socket" capture-pane -p -e >"$work/cells.txt"
    read_time=""
    "$bin/cells_picture" "$work/cells.txt" "$time_colour" "$work/time.pgm" || return 1
    read_time="$(gocr -i "$work/time.pgm" | tr -d ' \n')"
    [[ $read_time == "$1" ]]
}
for case in "xterm-256color 80 24" "linux 80 25" "linux 160 50" "xterm-256color 132 43" \
    "xterm-256color 200 60"; do
    read -r term columns rows <<<"$case"
    # The time's yellow as the terminal's nearest: bright yellow of 16, or of the 256.
    time_colour=227
    [[ $term != linux ]] || time_colour=11
    set_time 04:51:10
    open_clock_pane "$term" "$columns" "$rows" set_time
    for time in 04:51 09:36 17:28; do
        set_time "$time:10"
        reads=()
        for _ in $(seq 100); do
            reads_time "$time" && break
            reads+=("'$read_time'")
            sleep 0.2
        done
        [[ $read_time == "$time" ]] ||
            fail "TERM=$term ${columns}x$rows: the time $time read back as $(printf '%s\n' "${reads[@]}" | sort -u | tr '\n' ' '):
$(screen)"
    done
    end_clock_with "TERM=$term ${columns}x$rows" q 0
    close_pane
    echo "TERM=$term ${columns}x$rows: 04:51, 09:36 and 17:28 read back from the cells"
done

# A terminal that cannot hide its cursor has it put in the bottom left corner, beside the
# picture, not after the last text drawn.
open_clock_pane vt100 80 24 "2026-03-14 12:00:30"
expect_small_texts "TERM=vt100" "March 14, 2026"
sleep 0.5
cursor="$(tmux -L "$socket" display -p '#{cursor_x},#{cursor_y}')"
[[ $cursor == 0,23 ]] || fail "TERM=vt100: the cursor is at $cursor, not in the corner (0,23)"
end_clock_with "TERM=vt100" q 0
close_pane
echo "TERM=vt100: the cursor waits in the bottom left corner"

# The period's line, and under it on standard error why the terminal could not show the clock.
terminal_refusal="Cannot draw in the terminal: "
for case in "xterm 79 24 the terminal is 79x24; the clock needs 80x24" \
    "xterm 80 23 the terminal is 80x23; the clock needs 80x24" \
    "dumb 80 24 TERM=dumb: the terminal cannot place the cursor"; do
    read -r term columns rows reason <<<"$case"
    open_clock_pane "$term" "$columns" "$rows" "2026-03-14 12:00:30"
    wait_for_file "$work/rc"
    [[ "$(cat "$work/rc")" == 1 ]] || fail "TERM=$term ${columns}x$rows: exit code $(cat "$work/rc")"
    wait_for_screen "^$error_line"
    screen | grep -A1 "^$error_line" | grep -qxF "$terminal_refusal$reason" ||
        fail "TERM=$term ${columns}x$rows: no '$reason' under the line:
$(screen)"
    close_pane
    echo "TERM=$term ${columns}x$rows: $error_line, and $reason"
done
status=0
(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$bin/stnclock-vga" >"$work/out" \
    2>"$work/errors" </dev/null) || status=$?
if [[ $status != 1 ]] || ! grep -q "$error_line" "$work/out"; then
    fail "output to a file: exit code $status, $(cat "$work/out")"
fi
[[ "$(cat "$work/errors")" == "${terminal_refusal}the output is not a terminal" ]] ||
    fail "output to a file: standard error says '$(cat "$work/errors")'"
echo "output to a file: $error_line, and the output is not a terminal"

# A named X display that is dead (a stale forwarding over SSH: nothing listens on its port) in a
# good terminal: once the window's tries are over, the clock is drawn in the terminal, and after
# its end the window system's reason stands under it.
dead_display=""
for number in $(seq 3900 3999); do
    if ! (: </dev/tcp/127.0.0.1/$((6000 + number))) 2>/dev/null; then
        dead_display="localhost:$number"
        break
    fi
done
[[ -n $dead_display ]] || fail "no dead X display found"
display=$dead_display open_clock_pane xterm-256color 80 24 "2026-03-14 12:00:52"
expect_small_texts "DISPLAY=$dead_display, 80x24"
end_clock_with "DISPLAY=$dead_display" q 0
wait_for_screen "^Cannot open a window: "
echo "DISPLAY=$dead_display: the clock drawn in the terminal, and why the window did not open"
close_pane

# The rig, Hamlib's dummy behind a real rigctld, with the fake clock standing until set_time moves
# it: on EGA at 80x24, where the mark shares a row with the weekday, and on VGA at 100x30 with
# standard error in a file, which the rig's line reaches at once.
source "$here/../../scripts/dummy_rig.bash"
start_dummy_rig any || fail "no rigctld"
trap 'kill -CONT "$dummy_rig_pid" 2>/dev/null; stop_dummy_rig; end_pane_session' EXIT
red_ink="38;5;124"  # the profiles' red, #AA0000, as the nearest of 256 colours
red_cells="[34]8;5;124[m;]"

# The screen with each TEXT blanked where it stands.
screen_without() {
    local shown text
    shown="$(screen)"
    for text in "$@"; do
        shown="${shown//"$text"/"${text//?/ }"}"
    done
    printf '%s\n' "$shown"
}

screen_is() {
    [[ "$(screen)" == "$1" ]]
}

# The colour settings just before the first TEXT on the screen, as tmux holds them.
colours_before() {
    tmux -L "$socket" capture-pane -p -e | grep -aoE $'(\e\\[[0-9;]*m)*'"$1" | head -n 1
}

# Another minute on the face, drawn whole, with the rig's mark still there.
shows_another_minute() {
    local shown
    shown="$(screen)"
    [[ $shown != "$1" && $shown == *"RIG ?"* && $shown == *"March 14, 2026"* ]]
}

loss_line="Rig: no answer from 127\.0\.0\.1:$dummy_rig_port; retrying"
for case in "ega 80 24 terminal" "vga 100 30 file"; do
    read -r rig_build columns rows errors <<<"$case"
    name="stnclock-$rig_build ${columns}x$rows, standard error in the $errors"
    redirection=""
    [[ $errors == terminal ]] || redirection="2>rig.err"
    set_time 12:00:10
    build=$rig_build open_clock_pane xterm-256color "$columns" "$rows" set_time \
        "--rig=127.0.0.1:$dummy_rig_port" $redirection
    wait_for_screen "March 14, 2026"
    receiving="$(screen)"

    dummy_rig T 1
    for text in "ON THE AIR" "145\.000 MHz" " FM "; do
        wait_for_screen "$text"
    done
    [[ "$(screen_without "ON THE AIR" "145.000 MHz" "FM")" == "$receiving" ]] ||
        fail "$name: transmitting changed more than the mark, the frequency and the mode:
$(screen)"
    [[ "$(colours_before "ON THE AIR")" == *"$red_ink"* ]] ||
        fail "$name: ON THE AIR is not red: $(colours_before "ON THE AIR" | cat -v)"

    dummy_rig T 0
    wait_until "$name: the receiving screen after T 0" screen_is "$receiving"
    ! tmux -L "$socket" capture-pane -p -e | grep -Eq "$red_cells" || fail "$name: red cells left"

    # The rig's line on the terminal waits for the end: in the picture it would stand among the
    # cells, or scroll them all up from the last row.
    kill -STOP "$dummy_rig_pid"
    wait_for_screen "RIG \?"
    [[ $errors == terminal ]] || wait_until "$name: the rig's line" grep -q "^$loss_line$" "$work/rig.err"
    [[ "$(screen_without "RIG ?")" == "$receiving" ]] ||
        fail "$name: with rigctld stopped the screen holds more than RIG ?:
$(screen)"
    stopped="$(screen)"
    set_time 12:01:10
    wait_until "$name: the next minute with rigctld stopped" shows_another_minute "$stopped"
    end_clock_with "$name with rigctld stopped" q 0
    if [[ $errors == terminal ]]; then
        wait_for_screen "^$loss_line *$"
    elif screen | grep -q "Rig:"; then
        fail "$name: the rig's line on the terminal too:
$(screen)"
    fi
    kill -CONT "$dummy_rig_pid"
    close_pane
    echo "$name: ON THE AIR in red and gone cell for cell; RIG ? alone with rigctld stopped while" \
        "the face goes on; a key ends the clock; the rig's line where it belongs"
done
echo "PASS"
