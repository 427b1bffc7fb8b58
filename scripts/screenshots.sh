#!/usr/bin/env bash
# Draws each clock build's screen headless with the example station file at a fixed time, and
# writes docs/screenshots/stnclock-{vga,ega,cga}.png at the framebuffer's own size.
# Usage: scripts/screenshots.sh [BIN_DIR]   (default: build/release/bin, built if missing)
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
mkdir -p "$root/docs/screenshots"
source "$root/scripts/headless_screenshot.bash"
# Preloaded directly: the faketime wrapper would take the signal that ends the clock.
faketime_library="$(ls /usr/lib/*/faketime/libfaketime.so.1 | head -n 1)"

for build in vga ega cga; do
    shot="$root/docs/screenshots/stnclock-$build.png"
    rm -f "$shot"
    # A fixed wall-clock time, so the pictures only change when the drawing does.
    (cd "$work" && headless_screenshot "$shot" "$bin/stnclock-$build" \
        LD_PRELOAD="$faketime_library" FAKETIME='@2026-01-05 09:05:10')
    [[ -s "$shot" ]] || { echo "no screenshot for $build" >&2; exit 1; }
    echo "wrote $shot"
done
