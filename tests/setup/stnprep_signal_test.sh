#!/usr/bin/env bash
# Ends stnprep, waiting in its first field in a real terminal, by SIGTERM, SIGHUP and SIGINT: each
# time it exits with 128 plus the signal, gives the terminal back as it was and writes no file.
# Usage: stnprep_signal_test.sh BIN_DIR
set -euo pipefail
bin="$(cd "$1" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../terminal_signal.bash"
start_pane_session stnprep-signal-test

in_first_field="tmux -L '$socket' capture-pane -p -t signal | grep -q 'ENTER YOUR CALLSIGN'"
for signal in TERM HUP INT; do
    folder="$work/run-$signal"
    mkdir -p "$folder"
    signal_ends_program "$signal" "$folder" "$in_first_field" env TERM=xterm-256color "$bin/stnprep"
    [[ -z "$(ls -A "$folder")" ]] || fail "$signal: files left behind: $(ls -A "$folder")"
done
echo "PASS"
