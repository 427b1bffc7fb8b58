# Sourced by the scripts that want a clock's own picture, or its first face, without a window.

# Usage: first_face_run TRACE [NAME=VALUE...] PROGRAM [ARGUMENT...]
# Runs PROGRAM (with the environment given) in the current folder on SDL's dummy driver, its
# frame trace written to TRACE, until that trace says the first face is shown; then ends it with
# SIGTERM through its exit path. Gives the program's exit code.
first_face_run() {
    local trace=$1 pid status=0
    shift
    env SDL_VIDEODRIVER=dummy STN_TRACE_FRAMES="$trace" "$@" </dev/null >/dev/null &
    pid=$!
    for _ in $(seq 200); do
        [[ -s $trace ]] && break
        sleep 0.05
    done
    # One that has ended by itself already gives its own exit code.
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" || status=$?
    return "$status"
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
