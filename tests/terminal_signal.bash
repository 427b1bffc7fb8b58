# Sourced by the signal tests: runs a program in a real terminal (a private tmux server), sends
# it a signal once it is waiting, and checks that it ended by its own exit with code 128 plus the
# signal, not killed by the signal, and that the terminal's settings (`stty -g` in that terminal)
# are the same afterwards as before.
# The caller sets `work` (a scratch folder) and `socket` (the tmux server's name), as
# start_pane_session does.
# shellcheck disable=SC2154

source "$(dirname "${BASH_SOURCE[0]}")/terminal_pane.bash"

# Runs the command line in the terminal, from `folder`; then waits until `ready` (a shell command)
# succeeds (the session is named "signal"), sends the signal, checks the end and prints a line
# saying how it ended.
signal_ends_program() {
    local signal="$1" folder="$2" ready="$3"
    shift 3
    local out="$work/$signal"
    rm -rf "$out"
    mkdir -p "$out"
    local command
    command="$(printf '%q ' "$@")"
    # Perl (always there on Debian) starts the program in the terminal's foreground and reports
    # how it ended: the shell's $? would read the same for an exit with 143 and a death by SIGTERM.
    cat >"$out/run.sh" <<SCRIPT
cd '$folder'
stty -g >'$out/before'
perl -e '
    my \$pid = fork;
    if (\$pid == 0) { exec { \$ARGV[0] } @ARGV; exit 127; }
    open(my \$file, ">", "$out/pid"); print \$file "\$pid\n"; close(\$file);
    waitpid(\$pid, 0);
    open(my \$status, ">", "$out/status.new");
    print \$status ((\$? & 127) ? "killed by signal " . (\$? & 127) : "exit " . (\$? >> 8)), "\n";
    close(\$status); rename("$out/status.new", "$out/status");
' -- $command 2>'$out/stderr'
stty -g >'$out/after.new' && mv '$out/after.new' '$out/after'
SCRIPT
    tmux -L "$socket" -f /dev/null new-session -d -s signal -x 80 -y 25 "bash '$out/run.sh'; sleep 60"
    local tries
    for tries in $(seq 200); do
        [[ -s "$out/pid" ]] && eval "$ready" && break
        sleep 0.1
    done
    (( tries < 200 )) || fail "$signal: the program did not get ready: $(cat "$out/stderr" 2>/dev/null)"
    kill "-$signal" "$(cat "$out/pid")"
    for _ in $(seq 100); do
        [[ -e "$out/after" ]] && break
        sleep 0.1
    done
    [[ -e "$out/after" ]] || fail "$signal: the program did not end"
    local number
    number="$(kill -l "$signal")"
    [[ "$(cat "$out/status")" == "exit $((128 + number))" ]] ||
        fail "$signal: $(cat "$out/status"), not exit $((128 + number)): $(cat "$out/stderr")"
    cmp -s "$out/before" "$out/after" ||
        fail "$signal: terminal settings changed: $(cat "$out/before") -> $(cat "$out/after")"
    close_pane
    echo "$signal: exit code $((128 + number)), terminal as before"
}
