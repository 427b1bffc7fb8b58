#!/usr/bin/env bash
# Sets everything up, builds, and runs the station clock (VGA build by default) in the current
# folder. Without a CALLSIGN.CFG here, it runs in a scratch folder with the example station file
# (with this machine's own hours to UTC) and removes that folder when the clock ends.
# Usage: scripts/run-clock.sh [vga|ega|cga] [MT|ZT] [HHMM]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/example_station.bash"
profile=vga
if [[ $# -gt 0 && $1 =~ ^(vga|ega|cga)$ ]]; then
    profile=$1
    shift
fi
"$root/scripts/install-deps.sh"
echo "Building stnclock-$profile and stnprep in $root/build/release ..."
(cd "$root" && cmake --preset release >/dev/null &&
    cmake --build --preset release -j "$(nproc)" --target "stnclock-$profile" stnprep)
clock="$root/build/release/bin/stnclock-$profile"

example_dir=""
trap '[[ -z $example_dir ]] || rm -rf -- "$example_dir"' EXIT
# A signal sent to this script alone takes effect once the clock has ended, so the clock never
# loses its folder or is left running without the script.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

if [[ ! -f CALLSIGN.CFG ]]; then
    example_dir="$(mktemp -d)"
    make_example_station "$example_dir"
    example_note
    sleep 2
fi
status=0
(cd "${example_dir:-.}" && exec "$clock" "$@") || status=$?
# The clock clears the screen when it ends, which wipes the note.
if [[ -n $example_dir ]]; then
    example_note
fi
exit "$status"
