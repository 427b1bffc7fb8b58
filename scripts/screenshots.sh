#!/usr/bin/env bash
# Draws each clock build's screen headless with the example station file at a fixed time, and
# writes OUT_DIR/stnclock-{vga,ega,cga}.png at the framebuffer's own size.
# Usage: scripts/screenshots.sh [BIN_DIR [OUT_DIR]]
#   (defaults: build/release/bin, built if missing, and docs/screenshots)
# STN_FAKETIME_LIBRARY names the libfaketime to preload when the programs are another machine's
# (default: this machine's own).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="${1:-$root/build/release/bin}"
if [[ $# -eq 0 ]]; then
    (cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release -j 8 >/dev/null)
fi
bin="$(cd "$bin" && pwd)"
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
    rm -f "$shot"
    # A fixed wall-clock time, so the pictures only change when the drawing does. No faked file
    # times: libfaketime's stat wrappers lock its semaphore, which its destructor has already
    # closed when the sanitized build's leak check reads files at exit.
    (cd "$work" && headless_screenshot "$shot" "$bin/stnclock-$build" \
        LD_PRELOAD="$faketime_library" FAKETIME='@2026-01-05 09:05:10' NO_FAKE_STAT=1)
    [[ -s "$shot" ]] || { echo "no screenshot for $build" >&2; exit 1; }
    echo "wrote $shot"
done
