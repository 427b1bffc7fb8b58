# Sourced by the scripts that want a clock's own picture, or its first face, without a window.

# The steps, for a picture after keys or after a change of a faked clock:
#   start_headless TRACE INPUT [NAME=VALUE...] PROGRAM [ARGUMENT...]
#       runs PROGRAM (with the environment given) in the current folder on SDL's dummy driver,
#       its frame trace written to TRACE; INPUT is its standard input, whose bytes are keys
#       typed at its start.
#   wait_for_frame PATTERN
#       waits until a line of the trace matches the extended regular expression; fails with a
#       message when none does within ten seconds.
#   wait_for_newest_frame PATTERN
#       the same for the newest line of the trace
#   end_headless
#       ends the program with SIGTERM through its exit path, which writes STN_SCREENSHOT when it
#       was given; gives the program's exit code (its own, when it had already ended).
start_headless() {
    headless_trace=$1
    local input=$2
    shift 2
    env SDL_VIDEODRIVER=dummy STN_TRACE_FRAMES="$headless_trace" "$@" <"$input" >/dev/null &
    headless_pid=$!
}

wait_for_frame() {
    for _ in $(seq 200); do
        grep -Eq -- "$1" "$headless_trace" 2>/dev/null && return 0
        sleep 0.05
    done
    echo "the frame trace never showed /$1/: $(cat "$headless_trace" 2>/dev/null)" >&2
    return 1
}

wait_for_newest_frame() {
    for _ in $(seq 200); do
        tail -n 1 "$headless_trace" 2>/dev/null | grep -Eq -- "$1" && return 0
        sleep 0.05
    done
    echo "the frame trace never ended with /$1/: $(tail -n 3 "$headless_trace" 2>/dev/null)" >&2
    return 1
}

end_headless() {
    local status=0
    kill -TERM "$headless_pid" 2>/dev/null || true
    wait "$headless_pid" || status=$?
    return "$status"
}

# Usage: first_face_run TRACE [NAME=VALUE...] PROGRAM [ARGUMENT...]
# Runs PROGRAM as start_headless does, with no input, until its trace says the first face is
# shown; then ends it as end_headless does, and gives its exit code.
first_face_run() {
    start_headless "$1" /dev/null "${@:2}"
    wait_for_frame . 2>/dev/null || true
    end_headless
}

# Usage: headless_screenshot SHOT PROGRAM [NAME=VALUE...]
# Runs PROGRAM (with the environment given) as first_face_run does; its exit path writes the
# picture to SHOT. Fails with a message when the program ends otherwise than by that signal (a
# crash, or a sanitizer's report at exit).
headless_screenshot() {
    local shot=$1 program=$2 trace status=0
    shift 2
    trace="$(mktemp)"
    first_face_run "$trace" "$@" STN_SCREENSHOT="$shot" "$program" || status=$?
    rm -f "$trace"
    if [[ $status -ne 143 ]]; then
        echo "$program ended with exit code $status, not by SIGTERM" >&2
        return 1
    fi
}
