#!/usr/bin/env bash
# stnprep in a real terminal (a private tmux server running an interactive shell), as users run
# it: under several TERMs (no terminfo padding mark is ever sent as text), in a terminal larger
# than the form (nothing written before stays on the screen), suspended with Ctrl-Z
# and brought back with fg, with input that ends early, with UTF-8 keys, writing into a pipe
# whose reader goes away, and under a file size limit. Each time the terminal's settings
# (`stty -g`) are the same afterwards as before.
# Usage: stnprep_terminal_cases_test.sh BIN_DIR
set -euo pipefail
bin="$(cd "$1" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../terminal_pane.bash"
start_pane_session stnprep-cases-test

# Starts a case in a fresh folder and pane; `command` runs between two readings of the terminal's
# settings, and its exit code lands in `rc`. It runs as one job, from a script, so that a stop
# stops all of it.
start_case() {
    local name="$1" term="$2" command="$3"
    folder="$work/$name"
    mkdir -p "$folder"
    cat >"$folder/run.sh" <<SCRIPT
stty -g >before
$command
echo \$? >rc.new; mv rc.new rc
stty -g >after.new; mv after.new after
SCRIPT
    close_pane
    open_pane "$term" "$folder"
    tmux -L "$socket" pipe-pane -o "cat >>'$folder/bytes'"
    type_line "bash run.sh"
}

# Checks the exit code and the terminal's settings once the case's command has ended.
expect_end() {
    local name="$1" code="$2"
    wait_for_file "$folder/after"
    [[ "$(cat "$folder/rc")" == "$code" ]] || fail "$name: exit code $(cat "$folder/rc"), not $code:
$(screen)"
    cmp -s "$folder/before" "$folder/after" ||
        fail "$name: terminal settings changed: $(cat "$folder/before") -> $(cat "$folder/after")"
}

expect_no_file() {
    [[ ! -e "$folder/CALLSIGN.CFG" ]] || fail "$1: a file was written"
}

type_form() {
    local comment="$1" _
    wait_for_screen 'ENTER YOUR CALLSIGN'
    type_line "w1abc"
    wait_for_screen 'ENTER YOUR CLASS'
    type_line "g"
    wait_for_screen 'ENTER A COMMENT'
    type_line "$comment"
    wait_for_screen 'HOURS TO UTC'
    type_line "-5"
    wait_for_screen 'IS THIS OK'
    type_line "y"
}

# Every terminal description, padded or not, gets its own control strings and no "$<n>" marks.
for term in xterm vt100 vt220 linux screen dumb; do
    start_case "term-$term" "$term" "'$bin/stnprep'"
    type_form "Portable station"
    expect_end "$term" 0
    [[ "$(head -n 1 "$folder/CALLSIGN.CFG")" == $'W1ABC\r' ]] || fail "$term: wrong file"
    ! grep -q '\$<' "$folder/bytes" || fail "$term: padding marks sent as text"
    echo "TERM=$term: form typed through, file written, no padding marks"
done

# A terminal larger than the form is blanked whole, beside and below it.
pane_columns=132 pane_rows=43 start_case large xterm "$(marker_fill 132 43); '$bin/stnprep'"
wait_for_screen 'ENTER YOUR CALLSIGN'
expect_no_markers "132x43, the form"
type_form "Portable station"
expect_end 132x43 0
expect_no_markers "132x43, after the form"
echo "132x43: nothing written before stays beside or below the form"

# Ctrl-Z gives the terminal back and stops; fg redraws the form, and the field goes on.
start_case suspend xterm "'$bin/stnprep'"
wait_for_screen 'ENTER YOUR CALLSIGN'
keys -l "w1"
wait_for_screen 'CALLSIGN      : w1'

keys C-z
wait_for_screen 'Stopped'
type_line "stty -g >stopped"
wait_for_file "$folder/stopped"
cmp -s "$folder/before" "$folder/stopped" || fail "suspend: the terminal is not in its normal mode while stopped"
keys "clear" Enter
type_line "fg"
wait_for_screen 'CALLSIGN DATA SETUP'
wait_for_screen '^         ENTER YOUR CALLSIGN      : w1 *$'
keys -l "abc"
keys Enter
wait_for_screen 'CALLSIGN      : W1ABC'
wait_for_screen 'ENTER YOUR CLASS'
keys C-c
expect_end suspend 0
expect_no_file suspend
# The shell's prompt comes below the form's last row (14), not inside it.
screen | sed -n 15p | grep -q '^\$' || fail "suspend: the prompt is not on row 15:
$(screen)"
echo "Ctrl-Z and fg: the form redrawn, the field finished; Ctrl-C leaves the prompt below the form"


# Input that ends before the form is done stops with runtime error 100 and writes nothing.
for input in "printf 'w1abc\\ng\\n' |" "</dev/null" "<&-"; do
    start_case "input-ended-${#input}" xterm "$input '$bin/stnprep'"
    expect_end "input ended ($input)" 100
    wait_for_screen 'Runtime error 100 at 0012:0001\. *$'
    expect_no_file "input ended ($input)"
    # With input from elsewhere the screen is still the program's, and given back: the keypad
    # (which only the give-back sets) as it was.
    grep -aoE 'Runtime error 100[^$]*' "$folder/bytes" | grep -q $'\e\\[?1l' ||
        fail "input ended ($input): the terminal was not given back"
    echo "input ended ($input): runtime error 100, no file"
done

# UTF-8 keys: characters of the code page are typed and saved in it; others ring the bell.
start_case utf8 xterm "'$bin/stnprep'"
wait_for_screen 'ENTER YOUR CALLSIGN'
type_line "w1abc"
type_line ""
wait_for_screen 'ENTER A COMMENT'
keys -l "Café€ München"
wait_for_screen 'COMMENT          : Café München *$'
keys Enter
type_line ""
wait_for_screen 'IS THIS OK'
type_line "y"
expect_end utf8 0
[[ "$(sed -n 3p "$folder/CALLSIGN.CFG")" == $'Caf\x82 M\x81nchen\r' ]] ||
    fail "utf8: the comment is not saved in the code page: $(sed -n 3p "$folder/CALLSIGN.CFG" | od -c)"
grep -q $'\a' "$folder/bytes" || fail "utf8: no bell for the euro sign"
echo "UTF-8 keys: typed and saved as code page 437, the euro sign refused with the bell"

# A reader that goes away ends the program with SIGPIPE's code, the terminal given back.
start_case sigpipe xterm "'$bin/stnprep' | head -c 150 >/dev/null; (exit \${PIPESTATUS[0]})"
# Keys are typed until a write after the reader's end meets the closed pipe: a key echoed
# (and erased again) is one write each.
for _ in $(seq 50); do
    [[ -e "$folder/rc" ]] && break
    keys x BSpace
    sleep 0.2
done
expect_end sigpipe 141
echo "SIGPIPE: exit code 141, terminal as before"

# A file size limit fails the save through its own error path.
start_case file-size-limit xterm "(ulimit -f 0; exec '$bin/stnprep')"
type_form "Portable station"
expect_end file-size-limit 101
wait_for_screen 'Runtime error 101 at 0011:'
echo "file size limit: runtime error 101, terminal as before"
echo "PASS"
