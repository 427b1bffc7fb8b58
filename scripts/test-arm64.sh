#!/usr/bin/env bash
# Sets up and checks the arm64 (Raspberry Pi) build on this machine: cross-builds the arm64
# preset, runs its tests under qemu-aarch64, compares every clock build's headless screen with
# the amd64 build's at the same faked instant byte for byte, and keeps the arm64 Debian package
# that the package test among the tests builds and checks as it checks the amd64 one.
# Usage: bash scripts/test-arm64.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
scripts/install-deps.sh --arm64
jobs="$(nproc)"

cmake --preset arm64 >/dev/null
cmake --build --preset arm64 -j "$jobs"

# Left out under emulation: ClockLoopDeathTest.CtrlBreakEndsWithExitCode255. Its death test runs
# in a fresh copy of the test program, started with execve; this machine's kernel cannot start an
# arm64 program by itself (that would need qemu registered with binfmt_misc, a change to the whole
# machine). The same end of the clock by Ctrl-Break is run under emulation by
# clock_signal_process.
left_out='ClockLoopDeathTest\.CtrlBreakEndsWithExitCode255'
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/arm64/CMakeCache.txt)"
deb="build/arm64/stnclock_${version}_arm64.deb"
rm -f build/arm64/stnclock_*_arm64.deb
STN_PACKAGE_DIR="$root/build/arm64" ctest --preset arm64 -E "^($left_out)\$"
[[ -f $deb && $(dpkg-deb --field "$deb" Architecture) == arm64 ]] ||
    { echo "the package test left no arm64 package at $deb" >&2; exit 1; }

cmake --preset release >/dev/null
source scripts/clock_builds.bash
builds="$(clock_builds build/release/bin)"
targets=(faketime_unshared)
for build in $builds; do
    targets+=("stnclock-$build")
done
cmake --build --preset release -j "$jobs" --target "${targets[@]}"
shots="$root/build/arm64/screenshots"
rm -rf "$shots"
scripts/screenshots.sh build/release/bin "$shots/amd64"
STN_FAKETIME_LIBRARY=/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1 \
    scripts/screenshots.sh build/arm64/emulated-bin "$shots/arm64"
for build in $builds; do
    cmp "$shots/amd64/stnclock-$build.png" "$shots/arm64/stnclock-$build.png" ||
        { echo "the arm64 stnclock-$build draws another screen than the amd64 one" >&2; exit 1; }
done
echo "arm64 screens equal the amd64 ones: $shots"
echo "arm64 package: $deb"
