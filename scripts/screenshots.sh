#!/usr/bin/env bash
# Draws each clock build's screen headless with the example station file at a fixed time, and
# writes OUT_DIR/stnclock-{vga,ega,cga}.png at the framebuffer's own size.
# Usage: scripts/screenshots.sh [BIN_DIR [OUT_DIR]]
#   (defaults: build/release/bin, with the three builds built there, and docs/screenshots)
# STN_FAKETIME_LIBRARY names the libfaketime to preload when the programs are another machine's
# (default: this machine's own).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/built_programs.bash"
bin="$(built_programs "${1-}" stnclock-vga stnclock-ega stnclock-cga)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$root/docs/example/CALLSIGN.CFG" "$work/"
out="${2:-$root/docs/screenshots}"
mkdir -p "$out"
source "$root/scripts/headless_screenshot.bash"
# Preloaded directly: the faketime wrapper would take the signal that ends the clock.
source "$root/scripts/faketime.bash"
faketime_library="$(faketime_library libfaketime.so.1)"

for build in vga ega cga; do
    shot="$out/stnclock-$build.png"
    # A SIGTERM that comes while the clock is still busy after the trace line, before it waits
    # again, ends it at once without the picture (more often under emulation): try again.
    for attempt in 1 2 3; do
        rm -f "$shot"
        # A fixed wall-clock time, so the pictures only change when the drawing does. No faked
        # file times: libfaketime's stat wrappers lock its semaphore, which its destructor has
        # already closed when the sanitized build's leak check reads files at exit.
        (cd "$work" && headless_screenshot "$shot" "$bin/stnclock-$build" \
            LD_PRELOAD="$faketime_library" FAKETIME='@2026-01-05 09:05:10' NO_FAKE_STAT=1)
        [[ -s "$shot" ]] && break
        [[ $attempt -lt 3 ]] || { echo "no screenshot for $build" >&2; exit 1; }
    done
    echo "wrote $shot"
done
