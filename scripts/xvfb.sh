# shellcheck shell=bash
# Sourced by the scripts that need a real X server: starts Xvfb on the first free display number
# from FIRST to LAST, waits until it answers, and exports DISPLAY (with no Wayland display or SDL
# video driver left to be chosen instead); xvfb_pid holds its process.
# Each caller takes its own range, so tests that run in parallel never share a display.
# No -noreset: the server resets whenever its last client leaves, as a desktop's does, which the
# window start test (tests/clock/clock_window_start_test.sh) needs.
# Usage: start_xvfb FIRST LAST LOG_FILE [WIDTHxHEIGHTxDEPTH]   (1280x1024x24 when not given)
start_xvfb() {
    local first=$1 last=$2 log=$3 screen=${4:-1280x1024x24} number
    xvfb_pid=""
    for number in $(seq "$first" "$last"); do
        # Xvfb refuses a display that is taken, so skip the ones that look taken.
        [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]] && continue
        Xvfb ":$number" -screen 0 "$screen" -nolisten tcp >"$log" 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 50); do
            xdpyinfo -display ":$number" >/dev/null 2>&1 && break
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.1
        done
        # Alive too: a server that lost the display to another caller's has ended, and the one
        # that answers is not ours.
        if kill -0 "$xvfb_pid" 2>/dev/null && xdpyinfo -display ":$number" >/dev/null 2>&1; then
            export DISPLAY=":$number"
            unset WAYLAND_DISPLAY SDL_VIDEODRIVER
            return 0
        fi
        # One that is only slow to answer (a loaded machine) must not stay behind.
        kill "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    done
    return 1
}
