#!/usr/bin/env bash
# Draws each clock build's screen headless with the example station file at a fixed time, and
# writes OUT_DIR/stnclock-<build>.png at the framebuffer's own size, for every build that
# BIN_DIR/clock-builds.txt lists.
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
bin="$(built_programs "${1-}" $(clock_programs "${1-}"))"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$root/docs/example/CALLSIGN.CFG" "$work/"
out="${2:-$root/docs/screenshots}"
mkdir -p "$out"
source "$root/scripts/headless_screenshot.bash"
# Preloaded directly: the faketime wrapper would take the signal that ends the clock.
source "$root/scripts/faketime.bash"
faketime_library="$(faketime_library libfaketime.so.1)"

for build in $builds; do
    shot="$out/stnclock-$build.png"
    rm -f "$shot"
    # A fixed wall-clock time, so the pictures only change when the drawing does. No faked file
    # times: libfaketime's stat wrappers lock its semaphore, which its destructor has already
    # closed when the sanitized build's leak check reads files at exit.
    (cd "$work" && headless_screenshot "$shot" "$bin/stnclock-$build" \
        LD_PRELOAD="$faketime_library" FAKETIME='@2026-01-05 09:05:10' NO_FAKE_STAT=1)
    [[ -s "$shot" ]] || { echo "no screenshot for $build" >&2; exit 1; }
    echo "wrote $shot"
done
