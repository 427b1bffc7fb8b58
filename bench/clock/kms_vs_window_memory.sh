#!/usr/bin/env bash
# The clock's memory full screen at 1920x1080 both ways: as a window (STN_FULLSCREEN=1 under an
# Xvfb of 1920x1080, no window manager) and on the console through DRM/KMS (the boot test's guest,
# its standard VGA adapter given 1920x1080 as its preferred mode). Reports VmHWM and VmRSS of each
# once the first picture is up and again ten seconds later.
# The console half needs what the boot test needs (root, scripts/packages-boot.txt) and takes
# minutes under TCG; STN_BENCH_WINDOW_ONLY=1 leaves it out.
# Usage: bench/clock/kms_vs_window_memory.sh [BIN_DIR]   (a release tree's bin; build/release/bin)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../bench_session.bash"
source "$root/scripts/xvfb.sh"
size=1920x1080
start_bench_session "${1-}" stnclock-vga
trap end_bench_session EXIT

memory() {
    grep -E 'VmHWM|VmRSS' "/proc/$1/status" | tr -s ' \t' ' ' | paste -sd, -
}

start_xvfb 241 290 "$work/xvfb.log" "${size}x24" || { echo "no Xvfb display could be started" >&2; exit 1; }
(cd "$work" && exec env SDL_AUDIODRIVER=dummy STN_FULLSCREEN=1 "$bin/stnclock-vga" \
    </dev/null >"$work/clock.log" 2>&1) &
clock_pid=$!
window="$(timeout 20 xdotool search --sync --onlyvisible --class '^stnclock-vga$' | head -n 1)" || {
    echo "no window appeared: $(cat "$work/clock.log")" >&2
    exit 1
}
sleep 2
geometry="$(xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')"
machine_line
echo "window ($geometry on a $size Xvfb): $(memory "$clock_pid")"
sleep 10
echo "window after 10 s more: $(memory "$clock_pid")"
kill "$clock_pid"
wait "$clock_pid" 2>/dev/null || true

[[ -z ${STN_BENCH_WINDOW_ONLY-} ]] || exit 0
STN_BOOT_SIZE=$size STN_BOOT_MEMORY_ONLY=1 "$root/scripts/boot-test.sh" "$(dirname "$bin")"
