#!/usr/bin/env bash
# built_programs (scripts/built_programs.bash) with a folder of programs given, as the benchmarks
# take one: a folder that holds them all is used as it is; one that lacks a program or preload
# library fails, naming the command that builds it (in its build tree, when it is one).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../process_test.bash"
source "$here/../../scripts/built_programs.bash"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/tree/bin" "$work/loose"
touch "$work/tree/CMakeCache.txt" "$work/tree/bin/stnclock-vga" "$work/tree/bin/soak_wait_speed.so" \
    "$work/loose/stnclock-vga"

[[ "$(cd "$work" && built_programs tree/bin stnclock-vga soak_wait_speed.so)" == "$work/tree/bin" ]] ||
    fail "a folder that holds every program is not used as it is"

# Usage: expect_refusal CASE BIN_DIR FILE... -- MESSAGE
expect_refusal() {
    local name=$1 message=${*: -1} output
    shift
    if output="$(built_programs "${@:1:$#-2}" 2>&1)"; then
        fail "$name: accepted"
    fi
    grep -qxF "$message" <<<"$output" || fail "$name: said '$output', not '$message'"
}

expect_refusal "a program missing from a build tree" "$work/tree/bin" stnclock-vga first_frame -- \
    "no $work/tree/bin/first_frame: build it with: cmake --build $work/tree --target first_frame"
expect_refusal "a preload library missing from a build tree" "$work/tree/bin" fault_shim.so -- \
    "no $work/tree/bin/fault_shim.so: build it with: cmake --build $work/tree --target fault_shim"
expect_refusal "a program missing from a folder of one's own" "$work/loose" stnclock-vga first_frame -- \
    "no $work/loose/first_frame: build the target first_frame into $work/loose first"
echo "PASS"
