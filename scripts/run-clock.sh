#!/usr/bin/env bash
# Sets everything up, builds, and runs the station clock (VGA build by default) in the current
# folder. Without a CALLSIGN.CFG here, it runs in a scratch folder with the example station file.
# Usage: scripts/run-clock.sh [vga|ega|cga] [MT|ZT] [HHMM]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
profile=vga
if [[ $# -gt 0 && $1 =~ ^(vga|ega|cga)$ ]]; then
    profile=$1
    shift
fi
"$root/scripts/install-deps.sh"
(cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release -j "$(nproc)" >/dev/null)
clock="$root/build/release/bin/stnclock-$profile"
if [[ ! -f CALLSIGN.CFG ]]; then
    example_dir="$(mktemp -d)"
    cp "$root/docs/example/CALLSIGN.CFG" "$example_dir/"
    echo "No CALLSIGN.CFG here: showing the example station from docs/example/CALLSIGN.CFG."
    echo "Run stnprep ($root/build/release/bin/stnprep) to make your own."
    sleep 2
    cd "$example_dir"
fi
exec "$clock" "$@"
