# Sourced by the terminal tests: one private tmux server (`socket`, set by the caller) whose one
# pane runs an interactive shell, as a user's terminal does, and ways to type into it and read it.
# shellcheck disable=SC2154

source "$(dirname "${BASH_SOURCE[0]}")/process_test.bash"

# Usage: [pane_columns=N pane_rows=N] open_pane TERM FOLDER [tmux new-session options...]
# The shell starts in FOLDER with the prompt "$ " and no startup files of the user's, in a pane of
# 80x25 unless pane_columns and pane_rows say otherwise.
open_pane() {
    local term="$1" folder="$2"
    shift 2
    tmux -L "$socket" -f /dev/null new-session -d -x "${pane_columns:-80}" -y "${pane_rows:-25}" \
        -c "$folder" "$@" \
        "env TERM=$term LANG=C.UTF-8 PS1='$ ' bash --norc --noprofile -i"
    wait_for_screen '^\$'
}

# Usage: start_pane_session NAME
# Sets `work`, a scratch folder, and `socket`, the private tmux server's name made from NAME; at
# the script's exit the server ends, the X server start_test_display started (if any) with it,
# and `work` is removed (kept when KEEP_WORK is set).
start_pane_session() {
    # shellcheck disable=SC2034  # for the script that sources this
    work="$(mktemp -d)"
    socket="$1-$$"
    xvfb_pid=""
    trap end_pane_session EXIT
}

end_pane_session() {
    close_pane
    if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    if [[ -n "${KEEP_WORK:-}" ]]; then echo "kept $work"; else rm -rf "$work"; fi
}

close_pane() {
    tmux -L "$socket" kill-server 2>/dev/null || true
    # The server ends after answering; a new session must not reach the one that is going.
    local _
    for _ in $(seq 50); do
        tmux -L "$socket" list-sessions >/dev/null 2>&1 || break
        sleep 0.1
    done
    # It leaves its socket behind, where tmux puts it.
    rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$socket"
}

screen() {
    tmux -L "$socket" capture-pane -p
}

# Usage: marker_fill COLUMNS ROWS
# A shell line that fills a pane of that size with the word MARK, the earlier text that
# expect_no_markers looks for.
marker_fill() {
    echo "for _ in \$(seq $2); do printf 'MARK%.0s' \$(seq $(($1 / 4))); echo; done"
}

# Usage: expect_no_markers CASE
expect_no_markers() {
    ! screen | grep -q MARK || fail "$1: earlier text is still on the screen:
$(screen)"
}

type_line() {
    tmux -L "$socket" send-keys -l -- "$1"
    tmux -L "$socket" send-keys Enter
}

# Keys by tmux's names (Enter, C-z), or literal text with -l.
keys() {
    tmux -L "$socket" send-keys "$@"
}

# Waits until the screen has a line matching the extended regular expression; a line the
# terminal wrapped counts as one.
wait_for_screen() {
    local pattern="$1" _
    for _ in $(seq 100); do
        tmux -L "$socket" capture-pane -p -J | grep -Eq -- "$pattern" && return 0
        sleep 0.1
    done
    fail "the screen never showed /$pattern/:
$(screen)
$(pane_processes)"
}

# The processes on the pane's terminal and their states, for a failure's report.
pane_processes() {
    ps -o pid,pgid,stat,wchan:20,cmd -t "$(tmux -L "$socket" display -p '#{pane_tty}')" 2>&1 || true
}

# Usage: wait_until WHAT COMMAND [ARGUMENT...]
# Waits, for twenty seconds at most, until the command succeeds; WHAT names it in the failure.
wait_until() {
    local what="$1" _
    shift
    for _ in $(seq 200); do
        "$@" && return 0
        sleep 0.1
    done
    fail "$what never came:
$(screen)
$(pane_processes)"
}

# Waits until FILE exists and is not empty.
wait_for_file() {
    local _
    for _ in $(seq 100); do
        [[ -s "$1" ]] && return 0
        sleep 0.1
    done
    fail "$1 was never written:
$(screen)"
}
