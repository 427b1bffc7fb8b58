#!/usr/bin/env bash
# Sets everything up, builds, and runs the station clock in the current folder. Without a
# CALLSIGN.CFG here, it runs in a scratch folder with the example station file (with this
# machine's own hours to UTC) and removes that folder when the clock ends.
# Usage: scripts/run-clock.sh [BUILD] [MT|ZT] [HHMM]
#   BUILD: one of the display builds (STN_PROFILES in the top CMakeLists.txt); default the first
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="$root/build/release/bin"
source "$root/scripts/example_station.bash"
source "$root/scripts/clock_builds.bash"
"$root/scripts/install-deps.sh"
(cd "$root" && cmake --preset release >/dev/null)
profile="$(chosen_clock_build "$bin")"
if [[ $# -gt 0 ]] && clock_builds "$bin" | grep -qx -- "$1"; then
    profile=$1
    shift
fi
echo "Building stnclock-$profile and stnprep in $root/build/release ..."
(cd "$root" && cmake --build --preset release -j "$(nproc)" --target "stnclock-$profile" stnprep)
clock="$bin/stnclock-$profile"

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
