#!/usr/bin/env bash
# The desktop launcher's decisions, without a desktop: it runs beside stand-ins for the clock and
# the setup that record where and how they were started, and a stand-in terminal that runs its
# command at once and keeps what it showed.
# Usage: launcher_test.sh BIN_DIR
set -euo pipefail
bin="$(cd "$1" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../process_test.bash"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The launcher as installed, beside the stand-ins. Each stand-in logs its folder and arguments;
# the setup writes the station file, leaves, or fails as FAKE_SETUP says, and the clock writes
# and ends as FAKE_CLOCK_OUTPUT and FAKE_CLOCK_STATUS say.
programs="$work/programs"
mkdir "$programs"
cp "$bin/stnclock-launcher" "$programs/"
cat >"$programs/stnprep" <<'SETUP'
#!/bin/sh
echo "stnprep in $(pwd)" >>"$FAKE_LOG"
case $FAKE_SETUP in
    write) printf 'Q1ABC\r\nGeneral\r\nPortable station\r\n-5\r\n' >CALLSIGN.CFG ;;
    fail) echo "Runtime error 005 at 0011:0001."; exit 5 ;;
esac
SETUP
cat >"$programs/stnclock-vga" <<'CLOCK'
#!/bin/sh
# The launcher has the clock check an autostart entry's arguments; the stand-in takes them all.
[ "${1:-}" = --check-options ] && exit 0
{ printf 'stnclock-vga in %s with' "$(pwd)"; printf ' [%s]' "$@"; echo; } >>"$FAKE_LOG"
printf '%s' "${FAKE_CLOCK_OUTPUT:-}"
echo "ALSA lib: no sound card" >&2
exit "${FAKE_CLOCK_STATUS:-0}"
CLOCK
terminal_path="$work/terminal-path"
mkdir "$terminal_path"
cat >"$terminal_path/x-terminal-emulator" <<'TERMINAL'
#!/bin/sh
[ "$1" = -T ] && [ "$3" = -e ] || { echo "x-terminal-emulator: unexpected $*" >&2; exit 2; }
echo "terminal \"$2\"" >>"$FAKE_LOG"
shift 3
"$@" </dev/null >>"$FAKE_TERMINAL_SCREEN" 2>&1
TERMINAL
chmod +x "$programs"/* "$terminal_path"/*

# A fresh home for each case; the launcher's own standard error is kept too.
run_launcher() {
    local case_name=$1
    shift
    home="$work/$case_name"
    mkdir -p "$home"
    log="$home/log"
    screen="$home/screen"
    : >"$log"
    : >"$screen"
    env -u XDG_CONFIG_HOME HOME="$home" PATH="$terminal_path:$PATH" FAKE_LOG="$log" \
        FAKE_TERMINAL_SCREEN="$screen" FAKE_SETUP="${FAKE_SETUP:-write}" "$@" \
        2>"$home/stderr" || true
}

# The clock started apart from the setup's terminal shows up a moment later.
wait_for_clock() {
    for _ in $(seq 100); do
        grep -q '^stnclock-vga' "$log" && return 0
        sleep 0.05
    done
    fail "$1: the clock did not start: $(cat "$log")"
}

expect_log() {
    local case_name=$1 expected=$2
    [[ "$(cat "$log")" == "$expected" ]] ||
        fail "$case_name: expected
$expected
but the log says
$(cat "$log")"
}

# A first start leads through the setup, in a terminal, to the clock, all in the new folder; the
# launcher, started by a relative path, still finds itself and the programs from there.
pushd "$work" >/dev/null
run_launcher first_start programs/stnclock-launcher clock ZT 0730
popd >/dev/null
folder="$home/.config/stnclock"
wait_for_clock first_start
expect_log first_start "terminal \"Station Clock Setup\"
stnprep in $folder
stnclock-vga in $folder with [ZT] [0730]"
[[ "$(stat -c %a "$folder")" == 700 ]] || fail "first_start: the folder is not private"
echo "first start: setup in a terminal, then the clock in $folder"

# Leaving the setup without writing the file starts nothing.
FAKE_SETUP=leave run_launcher setup_left "$programs/stnclock-launcher" clock
sleep 1
expect_log setup_left "terminal \"Station Clock Setup\"
stnprep in $home/.config/stnclock"
echo "leaving the setup starts nothing"

# A home whose desktop folder already holds a station file.
with_station_file() {
    mkdir -p "$work/$1/.config/stnclock"
    touch "$work/$1/.config/stnclock/CALLSIGN.CFG"
}

# With a station file the clock starts directly, and its standard error alone shows nothing.
with_station_file direct
run_launcher direct "$programs/stnclock-launcher" clock MT --ident=5
expect_log direct "stnclock-vga in $home/.config/stnclock with [MT] [--ident=5]"
echo "with a station file: the clock directly, no message"

# XDG_CONFIG_HOME moves the folder when it is absolute, and is ignored when it is not.
run_launcher xdg_absolute env XDG_CONFIG_HOME="$work/xdg_absolute/config" \
    FAKE_SETUP=leave "$programs/stnclock-launcher" clock
[[ -d "$work/xdg_absolute/config/stnclock" ]] || fail "xdg_absolute: no folder in XDG_CONFIG_HOME"
run_launcher xdg_relative env XDG_CONFIG_HOME=relative FAKE_SETUP=leave \
    "$programs/stnclock-launcher" clock
[[ -d "$work/xdg_relative/.config/stnclock" && ! -e "$work/xdg_relative/relative" ]] ||
    fail "xdg_relative: a relative XDG_CONFIG_HOME was used"
echo "XDG_CONFIG_HOME: used when absolute, ignored when relative"

# A clock that fails, or that writes a message, has its output shown in a terminal window.
with_station_file clock_fails
run_launcher clock_fails env FAKE_CLOCK_STATUS=1 \
    FAKE_CLOCK_OUTPUT="Graphics init error: Graphics hardware not detected" \
    "$programs/stnclock-launcher" clock
if ! { grep -q "^Graphics init error: Graphics hardware not detected" "$screen" &&
    grep -q "stnclock-vga ended with exit code 1." "$screen" &&
    grep -q "ALSA lib: no sound card" "$screen"; }; then
    fail "clock_fails: the terminal showed: $(cat "$screen")"
fi
with_station_file clock_message
run_launcher clock_message env FAKE_CLOCK_OUTPUT="NEED TO EXECUTE STNPREP FIRST TO CREATE DATA FILE" \
    "$programs/stnclock-launcher" clock
if ! { grep -q "^NEED TO EXECUTE STNPREP" "$screen" && grep -q "exit code 0." "$screen"; }; then
    fail "clock_message: the terminal showed: $(cat "$screen")"
fi
echo "the clock's failure and its message are shown in a terminal"

# A failing setup keeps its message in its terminal and starts no clock.
FAKE_SETUP=fail run_launcher setup_fails "$programs/stnclock-launcher" clock
sleep 1
if ! { grep -q "^Runtime error 005 at 0011:0001." "$screen" &&
    grep -q "stnprep ended with exit code 5." "$screen" &&
    grep -q "Press Enter to close this window." "$screen"; }; then
    fail "setup_fails: the terminal showed: $(cat "$screen")"
fi
! grep -q '^stnclock-vga' "$log" || fail "setup_fails: the clock started"
echo "a failing setup's message stays in its terminal"

# Without HOME and XDG_CONFIG_HOME there is no folder: said in a terminal, nothing started.
run_launcher no_home env -u HOME "$programs/stnclock-launcher" clock
grep -q "neither XDG_CONFIG_HOME nor HOME is set" "$screen" ||
    fail "no_home: the terminal showed: $(cat "$screen")"
echo "without a home: the reason is shown"

# With no terminal program and no message window at all, the reason goes to standard error.
bare_path="$work/bare-path"
mkdir "$bare_path"
for tool in sh dirname mkdir cat grep mktemp rm setsid; do
    ln -s "$(command -v "$tool")" "$bare_path/$tool"
done
run_launcher no_terminal env PATH="$bare_path" "$programs/stnclock-launcher" setup
grep -q "no terminal program was found" "$home/stderr" ||
    fail "no_terminal: standard error says: $(cat "$home/stderr")"
echo "without any terminal: the reason on standard error"

# At login: `autostart on` writes an entry that validates and that a desktop reading it (GLib's
# reading of the Exec key, as GNOME's session does it) turns back into the clock's arguments,
# reserved characters and all; `off` removes it, and says so when there is none.
config="$work/autostart/config"
entry="$config/autostart/stnclock.desktop"
autostart() {
    env HOME="$work/autostart" XDG_CONFIG_HOME="$config" "$programs/stnclock-launcher" autostart "$@"
}
mkdir -p "$config/stnclock"
touch "$config/stnclock/CALLSIGN.CFG"
log="$work/autostart/log"
: >"$log"
# shellcheck disable=SC2016  # the dollar sign is the argument's own
autostart on ZT 0730 'a "b"' '$HOME\`x`' "50% it's" >/dev/null || fail "autostart on failed"
desktop-file-validate "$entry" || fail "the autostart entry does not validate"
env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS HOME="$work/autostart" \
    XDG_CONFIG_HOME="$config" FAKE_LOG="$log" gio launch "$entry"
wait_for_clock autostart
expect_log autostart "stnclock-vga in $config/stnclock with [ZT] [0730] [a \"b\"] [\$HOME\\\`x\`] [50% it's]"
[[ "$(autostart off)" == *"no longer starts at login"* && ! -e $entry ]] ||
    fail "autostart off did not remove the entry"
[[ "$(autostart off)" == "There is no autostart entry to remove: $entry" ]] ||
    fail "autostart off without an entry"
echo "autostart: on writes a valid entry that starts the clock with its arguments, off removes it"

# An argument no desktop entry can hold is refused, and the entry there stays as it was; a folder
# that cannot be made, or an entry that cannot be replaced, is said and leaves nothing behind.
autostart on MT >/dev/null
cp "$entry" "$work/autostart/before"
expect_refusal() {
    local case_name=$1 code=$2 message=$3
    shift 3
    status=0
    autostart "$@" 2>"$work/autostart/stderr" >/dev/null || status=$?
    [[ $status -eq $code && "$(cat "$work/autostart/stderr")" == *"$message"* ]] ||
        fail "$case_name: status $status, said: $(cat "$work/autostart/stderr")"
}
expect_refusal "a line break" 2 "cannot be written in a desktop entry" on $'a\nb'
cmp -s "$entry" "$work/autostart/before" || fail "a refused argument changed the entry"
rm "$entry"
mkdir "$entry"
touch "$entry/in-the-way"
expect_refusal "a folder in the entry's place" 1 "cannot write the autostart entry $entry" on ZT
[[ "$(ls -A "$config/autostart")" == stnclock.desktop ]] || fail "a temporary file was left"
expect_refusal "removing a folder in the entry's place" 1 "cannot remove the autostart entry" off
rm -r "$config/autostart"
touch "$config/autostart"
expect_refusal "a file in the folder's place" 1 "cannot make the autostart folder" on ZT
echo "autostart: refused arguments and write failures are said, with nothing half written"

# A launcher whose own path holds a percent sign writes an entry that GLib still loads and runs:
# it looks for Exec's first program before it turns the key's %% back into %.
percent_programs="$work/pro%41grams"
mkdir "$percent_programs"
rm -rf "$config/autostart"
cp "$programs/stnclock-launcher" "$programs/stnclock-vga" "$percent_programs/"
: >"$log"
env HOME="$work/autostart" XDG_CONFIG_HOME="$config" "$percent_programs/stnclock-launcher" \
    autostart on MT >/dev/null || fail "autostart on from a path with a percent sign failed"
desktop-file-validate "$entry" || fail "the entry from a path with a percent sign does not validate"
env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS HOME="$work/autostart" \
    XDG_CONFIG_HOME="$config" FAKE_LOG="$log" gio launch "$entry" ||
    fail "gio cannot launch the entry: $(cat "$entry")"
wait_for_clock percent_path
expect_log percent_path "stnclock-vga in $config/stnclock with [MT]"
echo "autostart: a launcher path with a percent sign gives an entry that GLib launches"

# The real clock checks the arguments before anything is written: a mistyped option gets the
# clock's own message and exit status 2, and neither the entry nor its folder is made or changed.
real_programs="$work/real-programs"
mkdir "$real_programs"
cp "$programs/stnclock-launcher" "$real_programs/"
ln -s "$bin/stnclock-vga" "$real_programs/stnclock-vga"
checked_home="$work/checked"
checked_config="$checked_home/config"
checked_autostart() {
    env HOME="$checked_home" XDG_CONFIG_HOME="$checked_config" \
        "$real_programs/stnclock-launcher" autostart "$@"
}
for arguments in "--idnet" "ZT --ident=99" "--rigg=localhost 0730"; do
    status=0
    # shellcheck disable=SC2086  # each case is a list of arguments
    checked_autostart on $arguments 2>"$work/checked-stderr" >/dev/null || status=$?
    said=$(cat "$work/checked-stderr")
    [[ $status -eq 2 && "$said" == "stnclock-vga: "* && $(wc -l <"$work/checked-stderr") -eq 1 ]] ||
        fail "autostart on $arguments: status $status, said: $said"
    [[ ! -e "$checked_config" ]] || fail "autostart on $arguments made $(find "$checked_config")"
done
checked_autostart on ZT --ident=5 >/dev/null || fail "the clock refused good arguments"
cp "$checked_config/autostart/stnclock.desktop" "$work/checked-before"
checked_autostart on --ident=0 2>/dev/null >/dev/null && fail "--ident=0 was taken"
cmp -s "$checked_config/autostart/stnclock.desktop" "$work/checked-before" ||
    fail "a refused option changed the entry"
echo "autostart: the clock's own check refuses a bad option, and nothing is written"

# The launcher answers --help and --version like the programs, and refuses an unknown command.
[[ "$("$bin/stnclock-launcher" --help | head -n 1)" == "Usage: stnclock-launcher"* ]] ||
    fail "--help"
[[ "$("$bin/stnclock-launcher" --version)" == "stnclock-launcher "[0-9]* ]] || fail "--version"
status=0
"$bin/stnclock-launcher" start 2>/dev/null || status=$?
[[ $status -eq 2 ]] || fail "an unknown command ended with $status, not 2"
echo "PASS"
