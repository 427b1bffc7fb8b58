# Sourced by the shell process tests.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Usage: start_test_display FIRST LAST LOG_FILE
# A real X server for the programs under test (see scripts/xvfb.sh).
start_test_display() {
    source "$(dirname "${BASH_SOURCE[0]}")/../scripts/xvfb.sh"
    start_xvfb "$@" || fail "no Xvfb display could be started"
}
