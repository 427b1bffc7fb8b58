# Sourced by the scripts that want a clock's own picture without a window.
# Usage: headless_screenshot SHOT PROGRAM [NAME=VALUE...]
# Runs PROGRAM (with the environment given) in the current folder on SDL's dummy driver until its
# frame trace says the first face is shown, then ends it with SIGTERM through its exit path,
# which writes the picture to SHOT. Fails with a message when the program ends otherwise than by
# that signal (a crash, or a sanitizer's report at exit).
headless_screenshot() {
    local shot=$1 program=$2 trace pid status=0
    shift 2
    trace="$(mktemp)"
    env "$@" SDL_VIDEODRIVER=dummy STN_SCREENSHOT="$shot" STN_TRACE_FRAMES="$trace" \
        "$program" </dev/null >/dev/null &
    pid=$!
    for _ in $(seq 200); do
        [[ -s $trace ]] && break
        sleep 0.05
    done
    # One that has ended by itself already is reported below.
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" || status=$?
    rm -f "$trace"
    if [[ $status -ne 143 ]]; then
        echo "$program ended with exit code $status, not by SIGTERM" >&2
        return 1
    fi
}
