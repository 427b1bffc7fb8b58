#!/usr/bin/env bash
# chosen_clock_build (scripts/clock_builds.bash), as the benchmarks and the soak take a build by
# name: a name the folder's list holds is taken, no name takes the list's first, and another
# name fails, naming the builds there are; a folder without the list fails, saying to configure.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../process_test.bash"
source "$here/../../scripts/clock_builds.bash"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/bin" "$work/unconfigured"
printf 'vga\nega\nherc\n' >"$work/bin/clock-builds.txt"

[[ "$(chosen_clock_build "$work/bin" herc)" == herc ]] || fail "a listed build is not taken"
[[ "$(chosen_clock_build "$work/bin")" == vga ]] || fail "no name does not take the first build"
[[ "$(clock_programs "$work/bin" | paste -sd ' ')" == "stnclock-vga stnclock-ega stnclock-herc" ]] ||
    fail "the programs are not the builds' names"

# Usage: expect_refusal CASE BIN_DIR NAME MESSAGE
expect_refusal() {
    local output
    if output="$(chosen_clock_build "$2" "$3" 2>&1)"; then
        fail "$1: accepted"
    fi
    [[ $output == "$4" ]] || fail "$1: said '$output', not '$4'"
}
expect_refusal "a build not listed" "$work/bin" he \
    'no clock build "he"; the builds are: vga ega herc'
expect_refusal "a folder without the list" "$work/unconfigured" vga \
    "no $work/unconfigured/clock-builds.txt: configure the build first (cmake --preset release)"
echo "PASS"
