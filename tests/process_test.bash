# Sourced by the shell process tests.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Usage: start_test_display FIRST LAST LOG_FILE
# A real X server for the programs under test (see scripts/xvfb.sh). The desktop's own libraries
# (D-Bus, the GL drivers) keep allocations to the end of the process, so leak checking is off
# for these runs; the programs' own leaks are checked by the in-process tests.
start_test_display() {
    source "$(dirname "${BASH_SOURCE[0]}")/../scripts/xvfb.sh"
    start_xvfb "$@" || fail "no Xvfb display could be started"
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
}
