#!/usr/bin/env bash
# Sets everything up and runs every test: the debug build (with sanitizers), the release build
# (which also builds and checks the Debian package), and a short smoke run of each fuzz target.
# A failing suite does not stop the others; the script fails at the end and names it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
scripts/install-deps.sh
jobs="$(nproc)"
failed=()
for preset in debug release fuzz; do
    echo "== $preset: configure, build and test"
    if ! { cmake --preset "$preset" >/dev/null &&
        cmake --build --preset "$preset" -j "$jobs" &&
        ctest --preset "$preset"; }; then
        failed+=("$preset")
    fi
done
if [[ ${#failed[@]} -gt 0 ]]; then
    echo "test.sh: these suites failed: ${failed[*]}" >&2
    exit 1
fi
echo "test.sh: every suite passed"
