#!/usr/bin/env bash
# Sets everything up and runs every test: the debug build (with sanitizers), the release build
# (which also builds and checks the Debian package), and a short smoke run of each fuzz target.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
scripts/install-deps.sh
jobs="$(nproc)"
for preset in debug release fuzz; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset"
done
