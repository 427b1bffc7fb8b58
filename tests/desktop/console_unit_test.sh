#!/usr/bin/env bash
# The console unit, stnclock@.service: systemd's own check of it as the package installs it, and
# its command run by hand in a real terminal (a private tmux server) with the environment the
# unit gives: the user's home, systemd's search path, TERM=linux, the terminal on standard input
# and output and the standard error apart. A fresh user gets the real setup first, in the station
# folder, and then the clock, which takes the command's own process; the next start goes straight
# to the clock. The clock is a stand-in that records how it was started, so the check does not
# depend on how the clock draws in a terminal.
# Usage: console_unit_test.sh BIN_DIR
set -euo pipefail
bin="$(cd "$1" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
packaging="$here/../../packaging"
source "$here/../terminal_pane.bash"
start_pane_session stnclock-console-unit-test

exec_start="$(sed -n 's/^ExecStart=//p' "$packaging/stnclock@.service")"
user="$(id -un)"

# The programs where the package puts them: the launcher, the real setup and the stand-in clock.
programs="$work/usr/bin"
mkdir -p "$programs"
cp "$bin/stnclock-launcher" "$programs/"
# (In a cross build the setup is a wrapper that runs the program linked beside it.)
for file in stnprep stnprep.target; do
    if [[ -e $bin/$file ]]; then ln -s "$bin/$file" "$programs/$file"; fi
done
cat >"$programs/stnclock-vga" <<'CLOCK'
#!/bin/sh
terminal=no
[ -t 0 ] && [ -t 1 ] && terminal=yes
printf 'pid %s\nfolder %s\narguments [%s]\nTERM %s\nDISPLAY %s\nterminal %s\n' "$$" "$(pwd)" "$*" \
    "${TERM-}" "${DISPLAY-unset}" "$terminal" >clock.log.new
mv clock.log.new clock.log
CLOCK
chmod +x "$programs/stnclock-vga"

# The unit's command as systemd starts it: in the home, with the search path systemd gives (the
# programs' folder first, where /usr/bin would be) and TERM for a virtual console. The pane stays
# after the command ends, so its process's id, which the clock must have had, can be read.
home="$work/home"
mkdir "$home"
echo "set-option -g remain-on-exit on" >"$work/tmux.conf"
station="$home/.config/stnclock"
run_unit_command() {
    rm -f "$station/clock.log"
    close_pane
    # The command line has plain words only, which sh splits as systemd does.
    tmux -L "$socket" -f "$work/tmux.conf" new-session -d -x 80 -y 25 -c "$home" \
        env -i HOME="$home" USER="$user" LOGNAME="$user" SHELL=/bin/sh TERM=linux \
        LANG=C.UTF-8 "ASAN_OPTIONS=${ASAN_OPTIONS:-}" "LSAN_OPTIONS=${LSAN_OPTIONS:-}" \
        PATH="$programs:/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin" \
        sh -c "exec $exec_start 2>>'$work/journal'"
    pane_pid="$(tmux -L "$socket" display -p '#{pane_pid}')"
}

expect_clock_started() {
    local case_name=$1
    wait_for_file "$station/clock.log"
    [[ "$(cat "$station/clock.log")" == "pid $pane_pid
folder $station
arguments []
TERM linux
DISPLAY unset
terminal yes" ]] || fail "$case_name: the clock was started so: $(cat "$station/clock.log")"
}

run_unit_command
wait_for_screen 'ENTER YOUR CALLSIGN'
type_line "w1abc"
wait_for_screen 'ENTER YOUR CLASS'
type_line "g"
wait_for_screen 'ENTER A COMMENT'
type_line "Shack display"
wait_for_screen 'HOURS TO UTC'
type_line "-5"
wait_for_screen 'IS THIS OK'
type_line "y"
expect_clock_started "first start"
[[ "$(head -n 1 "$station/CALLSIGN.CFG")" == $'W1ABC\r' ]] || fail "first start: wrong station file"
echo "first start: the setup on the console writes the station folder's file, then the clock"

run_unit_command
expect_clock_started "next start"
echo "next start: the clock at once, in the station folder, on the terminal, in the command's place"

# The real clock on the console, ended as systemctl stop ends it (SIGTERM to the main process),
# ends with a status the unit counts as a clean end, so the unit is left inactive, not failed.
cat >"$station/CALLSIGN.CFG" <<<$'Q1ABC\r\nGeneral\r\nPortable station\r\n-5\r'
close_pane
# tmux can miss the status of a pane whose terminal closed before it reaped the process, so a
# shell around the clock records it.
tmux -L "$socket" -f "$work/tmux.conf" new-session -d -x 80 -y 25 -c "$station" \
    env -i HOME="$home" TERM=linux LANG=C.UTF-8 "ASAN_OPTIONS=${ASAN_OPTIONS:-}" \
    "LSAN_OPTIONS=${LSAN_OPTIONS:-}" bash -c "'$bin/stnclock-vga'; echo \$? >'$work/end_status'"
wait_for_screen 'General'
kill -TERM "$(ps -o pid= --ppid "$(tmux -L "$socket" display -p '#{pane_pid}')")"
wait_for_file "$work/end_status"
end_status="$(cat "$work/end_status")"
read -r -a clean_statuses <<<"$(sed -n 's/^SuccessExitStatus=//p' "$packaging/stnclock@.service")"
[[ " ${clean_statuses[*]} " == *" $end_status "* ]] ||
    fail "SIGTERM ends the clock with $end_status, which the unit counts as a failure"
echo "stop: SIGTERM ends the clock with $end_status, a clean end for the unit"

# systemd's check of the unit installed in a scratch root as the package lays it out, beside the
# launcher it runs, its manual page and the few targets every service is ordered against.
if ! command -v systemd-analyze >/dev/null; then
    echo "SKIP: systemd-analyze is not installed (Debian's systemd package), the unit is not verified"
    exit 77
fi
root="$work/root"
units="$root/usr/lib/systemd/system"
mkdir -p "$units/stnclock@.service.d" "$root/usr/bin" "$root/usr/share/man/man1"
cp "$packaging/stnclock@.service" "$units/"
cp "$packaging/stnclock@.service.d/console.conf" "$units/stnclock@.service.d/"
cp "$bin/stnclock-launcher" "$root/usr/bin/"
cp "$packaging/man/stnclock-launcher.1" "$root/usr/share/man/man1/"
for target in sysinit basic shutdown multi-user; do
    for folder in /usr/lib/systemd/system /lib/systemd/system; do
        if [[ -f $folder/$target.target ]]; then
            cp "$folder/$target.target" "$units/"
            break
        fi
    done
done
status=0
report="$(MANPATH="$root/usr/share/man" systemd-analyze verify --root="$root" \
    "stnclock@$user.service" 2>&1)" || status=$?
[[ $status -eq 0 && -z $report ]] || fail "systemd-analyze verify (status $status): $report"
echo "systemd-analyze verify: clean"
echo "PASS"
