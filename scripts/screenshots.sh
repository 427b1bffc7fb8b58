#!/usr/bin/env bash
# Draws each clock build's screen headless with the example station file at a fixed time, and
# writes OUT_DIR/stnclock-<build>.png at the framebuffer's own size, for every build that
# BIN_DIR/clock-builds.txt lists; then, with the identification timer (--ident), its screen just
# after Space started the count (stnclock-BUILD-ident-counting.png) and ten minutes later, when it
# is due (stnclock-BUILD-ident-due.png); and with a rig (--rig, Hamlib's dummy through rigctld)
# while it transmits on 14.074 MHz USB (stnclock-BUILD-rig-on-air.png) and once it receives again
# (stnclock-BUILD-rig-receiving.png, which the tests compare with the plain clock's picture; not
# kept in docs/screenshots).
# Usage: scripts/screenshots.sh [BIN_DIR [OUT_DIR]]
#   (defaults: build/release/bin, with every build built there, and docs/screenshots)
# STN_FAKETIME_LIBRARY names the libfaketime to preload when the programs are another machine's
# (default: this machine's own).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/built_programs.bash"
source "$root/scripts/clock_builds.bash"
builds="$(clock_builds "${1-}")"
# The programs' names as words.
# shellcheck disable=SC2046
bin="$(built_programs "${1-}" $(clock_programs "${1-}") faketime_unshared.so)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$root/docs/example/CALLSIGN.CFG" "$work/"
out="${2:-$root/docs/screenshots}"
mkdir -p "$out"
source "$root/scripts/headless_screenshot.bash"
# Preloaded directly: the faketime wrapper would take the signal that ends the clock.
source "$root/scripts/faketime.bash"
faketime_preload="$(faked_clock_preload "$(faketime_library libfaketime.so.1)" "$bin")"

for build in $builds; do
    shot="$out/stnclock-$build.png"
    rm -f "$shot"
    # A fixed wall-clock time, so the pictures only change when the drawing does. No faked file
    # times: libfaketime's stat wrappers lock its semaphore, which its destructor has already
    # closed when the sanitized build's leak check reads files at exit.
    (cd "$work" && headless_screenshot "$shot" "$bin/stnclock-$build" \
        LD_PRELOAD="$faketime_preload" FAKETIME='@2026-01-05 09:05:10' NO_FAKE_STAT=1)
    [[ -s "$shot" ]] || { echo "no screenshot for $build" >&2; exit 1; }
    echo "wrote $shot"
done

# The timer's pictures stand still at their second: the faked clock is frozen at the time in a
# file that the script rewrites, and the waits run on the real monotonic clock. The reminder that
# the due screen sounds goes nowhere.
printf ' ' >"$work/space"
# Usage: ident_screenshot SHOT BUILD counting|due
ident_screenshot() {
    local shot=$1 build=$2 state=$3 status=0 ended=0
    set_faked_clock "$work/faketime" '2026-01-05 09:05:10'
    start_headless "$work/trace" "$work/space" STN_SCREENSHOT="$shot" \
        LD_PRELOAD="$faketime_preload" FAKETIME_TIMESTAMP_FILE="$work/faketime" \
        FAKETIME_NO_CACHE=1 DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1 SDL_AUDIODRIVER=disk \
        SDL_DISKAUDIOFILE=/dev/null "$bin/stnclock-$build" --ident
    wait_for_frame 'ID IN 10:00$' || status=1
    if [[ $status -eq 0 && $state == due ]]; then
        set_faked_clock "$work/faketime" '2026-01-05 09:15:10'
        wait_for_frame 'ID NOW$' || status=1
    fi
    end_headless || ended=$?
    rm -f "$work/trace"
    [[ $ended -eq 143 ]] || { echo "stnclock-$build ended with exit code $ended" >&2; status=1; }
    return "$status"
}

# Usage: each_build_screenshot KIND STATE... : KIND_screenshot for each build and STATE, into
# stnclock-BUILD-KIND-STATE.png.
each_build_screenshot() {
    local kind=$1 build state shot
    shift
    for build in $builds; do
        for state in "$@"; do
            shot="$out/stnclock-$build-$kind-$state.png"
            rm -f "$shot"
            if ! (cd "$work" && "${kind}_screenshot" "$shot" "$build" "$state") ||
                [[ ! -s "$shot" ]]; then
                echo "no $kind $state screenshot for $build" >&2
                exit 1
            fi
            echo "wrote $shot"
        done
    done
}
each_build_screenshot ident counting due

# The rig's pictures, on the frozen clock as the timer's.
source "$root/scripts/dummy_rig.bash"
start_dummy_rig any
trap 'stop_dummy_rig; rm -rf "$work"' EXIT
dummy_rig F 14074000
dummy_rig M USB 2400
# Usage: rig_screenshot SHOT BUILD on-air|receiving
rig_screenshot() {
    local shot=$1 build=$2 state=$3 status=0 ended=0
    set_faked_clock "$work/faketime" '2026-01-05 09:05:10'
    rm -f "$work/trace"
    dummy_rig T 1
    start_headless "$work/trace" /dev/null STN_SCREENSHOT="$shot" \
        LD_PRELOAD="$faketime_preload" FAKETIME_TIMESTAMP_FILE="$work/faketime" \
        FAKETIME_NO_CACHE=1 DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1 \
        "$bin/stnclock-$build" --rig="127.0.0.1:$dummy_rig_port"
    wait_for_frame 'ON THE AIR 14.074 MHz USB$' || status=1
    if [[ $status -eq 0 && $state == receiving ]]; then
        dummy_rig T 0
        wait_for_newest_frame ' am$' || status=1
    fi
    end_headless || ended=$?
    [[ $ended -eq 143 ]] || { echo "stnclock-$build ended with exit code $ended" >&2; status=1; }
    return "$status"
}

each_build_screenshot rig on-air receiving
# The receiving pictures are the plain clock's, which the folder holds already.
[[ "$(cd "$out" && pwd)" != "$root/docs/screenshots" ]] || rm -f "$out"/stnclock-*-rig-receiving.png
