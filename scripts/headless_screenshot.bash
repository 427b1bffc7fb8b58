# Sourced by the scripts that want a clock's own picture without a window.
#
# Usage: headless_screenshot SHOT PROGRAM [NAME=VALUE...]
# Runs PROGRAM (with the environment given) in the current folder on SDL's dummy driver until its
# frame trace says the first face is shown, then ends it with SIGTERM through its exit path,
# which writes the picture to SHOT. Fails with a message when the program ends otherwise than by
# that signal (a crash, or a sanitizer's report at exit).
#
# The same in steps, for a picture after keys or a change of the (faked) time:
#   start_headless SHOT INPUT [NAME=VALUE...] -- PROGRAM [ARGUMENT...]
#       INPUT is the program's standard input: its bytes are keys typed at start.
#   wait_for_frame PATTERN
#       waits until a line of the frame trace matches the extended regular expression.
#   end_headless
#       ends the program with SIGTERM, which writes SHOT; fails as above.
start_headless() {
    local shot=$1 input=$2 settings=()
    shift 2
    while [[ $1 != -- ]]; do
        settings+=("$1")
        shift
    done
    shift
    headless_trace="$(mktemp)"
    env "${settings[@]}" SDL_VIDEODRIVER=dummy STN_SCREENSHOT="$shot" \
        STN_TRACE_FRAMES="$headless_trace" "$@" <"$input" >/dev/null &
    headless_pid=$!
}

wait_for_frame() {
    for _ in $(seq 200); do
        grep -Eq -- "$1" "$headless_trace" && return 0
        sleep 0.05
    done
    echo "the frame trace never showed /$1/: $(cat "$headless_trace")" >&2
    return 1
}

end_headless() {
    local status=0
    # One that has ended by itself already is reported below.
    kill -TERM "$headless_pid" 2>/dev/null || true
    wait "$headless_pid" || status=$?
    rm -f "$headless_trace"
    if [[ $status -ne 143 ]]; then
        echo "the program ended with exit code $status, not by SIGTERM" >&2
        return 1
    fi
}

headless_screenshot() {
    local shot=$1 program=$2
    shift 2
    start_headless "$shot" /dev/null "$@" -- "$program"
    wait_for_frame .
    end_headless
}
