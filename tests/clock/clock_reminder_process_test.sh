#!/usr/bin/env bash
# The identification timer's reminder through the built clock, in a real terminal (a private tmux
# server) with no window system, on a faked wall clock that runs with the real one: Space starts a
# count of one minute, the faked clock is put a minute on, and while the reminder sounds (about
# 13 s) the frame trace shows every second; q, pressed during it, ends the clock at once with exit
# code 0 and the terminal's settings as before.
# Usage: clock_reminder_process_test.sh BIN_DIR FAKETIME_LIBRARY
set -euo pipefail
bin="$(cd "$1" && pwd)"
faketime_library="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../terminal_pane.bash"
source "$here/../../scripts/faketime.bash"
start_pane_session stnclock-reminder-test
[[ -e "$faketime_library" ]] || fail "libfaketime not found ($faketime_library): install faketime"
printf 'Q1ABC\r\nGeneral\r\nPortable station\r\n-5\r\n' >"$work/CALLSIGN.CFG"
trace="$work/trace"

# The faked clock as an offset from the real one, so that it runs on.
set_faked_clock "$work/faketime" "+0"
open_pane xterm-256color "$work" -e "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
    -e "LSAN_OPTIONS=${LSAN_OPTIONS:-}" -e TZ=UTC
type_line "clear; stty -g >before; env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER LD_PRELOAD='$faketime_library' FAKETIME_TIMESTAMP_FILE='$work/faketime' FAKETIME_NO_CACHE=1 DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1 SDL_AUDIODRIVER=dummy STN_TRACE_FRAMES='$trace' '$bin/stnclock-vga' MT --ident=1; echo \$? >rc.new; mv rc.new rc; stty -g >after"

trace_shows() {
    tail -n 1 "$trace" 2>/dev/null | grep -Eq -- "$1"
}
# Space again until the count shows: one typed before the clock reads the terminal is lost.
space_starts_the_count() {
    keys Space
    sleep 0.2
    trace_shows 'ID IN (1:00|0:59)$'
}
wait_until "the clock's first frame" test -s "$trace"
wait_until "the count after Space" space_starts_the_count
set_faked_clock "$work/faketime" "+60"
wait_until "ID NOW a minute on" trace_shows 'ID NOW$'
due_line="$(wc -l <"$trace")"

# Four seconds into the reminder: a frame each second since it began.
sleep 4
seconds="$(tail -n +"$due_line" "$trace" | grep -v cleared | cut -d. -f1 | sort -u | wc -l)"
((seconds >= 4)) || fail "the face stood still while the reminder sounded:
$(tail -n +"$due_line" "$trace")"
echo "the reminder sounds: frames in $seconds seconds since ID NOW came"

keys q
pressed=$(date +%s%N)
wait_for_file "$work/rc"
ended_ms=$((($(date +%s%N) - pressed) / 1000000))
[[ "$(cat "$work/rc")" == 0 ]] || fail "q ended the clock with $(cat "$work/rc"), not 0"
# At most the end of the stopped tone's lead, the sound's close and the process's end.
((ended_ms < 3000)) || fail "q during the reminder took ${ended_ms} ms to end the clock"
wait_for_file "$work/after"
cmp -s "$work/before" "$work/after" || fail "the terminal's settings changed"
echo "q during the reminder: exit code 0 after ${ended_ms} ms, the terminal's settings as before"
echo "PASS"
