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

# Left out under emulation:
# - ClockLoopDeathTest.CtrlBreakEndsWithExitCode255: its death test runs in a fresh copy of the
#   test program, started with execve; this machine's kernel cannot start an arm64 program by
#   itself (that would need qemu registered with binfmt_misc, a change to the whole machine).
#   The same end of the clock by Ctrl-Break is run under emulation by clock_signal_process.
# - graphics_window_process: it sends SIGTERM one second after the demo's window appears, taking
#   the demo to be waiting for keys again by then; emulated on a loaded machine it may still be
#   busy, and a SIGTERM then ends it at once, without the screenshot the test looks for. The
#   clock's own window runs under emulation in clock_window_process.
# - desktop_menu_process: it knows the setup has started in the terminal by a process named
#   stnprep; under emulation that process is named qemu-aarch64. The launcher's own test,
#   desktop_launcher, runs under emulation.
# - clock_time_step_process: its last case stops the clock (SIGSTOP) and continues it in second 1
#   of the alarm minute, where the next pass must come at once. The emulator starts a wait that
#   a signal broke off again with its whole timeout, so the pass comes up to a second later, in
#   second 2, and the alarm minute's first two seconds are missed. Its other cases (steps of the
#   wall clock) pass under emulation.
# - setup_terminal_cases_process: one of its cases suspends stnprep with Ctrl-Z and brings it
#   back with fg; the emulated program stays stopped after fg (the emulator's own handling of
#   the stop signals), so the case waits for a screen that never comes. Its other cases (TERMs,
#   early end of input, UTF-8 keys, a closed pipe, a file size limit) are the native run's.
# - The sound server cases through PipeWire's own protocol (PipeWireNative): the emulated
#   program's stream never reaches the server (tried also with libpipewire-0.3-0:arm64 and
#   libspa-0.2-modules:arm64 installed), so nothing is heard. The same tunes through PulseAudio and through PipeWire's
#   PulseAudio service run under emulation.
left_out='ClockLoopDeathTest\.CtrlBreakEndsWithExitCode255|graphics_window_process'
left_out+='|desktop_menu_process|clock_time_step_process|setup_terminal_cases_process'
left_out+='|Servers/.*/PipeWireNative.*'
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/arm64/CMakeCache.txt)"
deb="build/arm64/stnclock_${version}_arm64.deb"
rm -f build/arm64/stnclock_*_arm64.deb
STN_PACKAGE_DIR="$root/build/arm64" ctest --preset arm64 -E "^($left_out)\$"
[[ -f $deb && $(dpkg-deb --field "$deb" Architecture) == arm64 ]] ||
    { echo "the package test left no arm64 package at $deb" >&2; exit 1; }

cmake --preset release >/dev/null
source scripts/clock_builds.bash
builds="$(clock_builds build/release/bin)"
targets=()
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
