#!/usr/bin/env bash
# The run's check (leftovers.sh) on a run of its own: it fails naming what the run's programs
# left in /dev/shm (libfaketime's pair of a program ended by SIGKILL) and in the run's temporary
# folder, removes it, and passes on the next run; a program of another run (another TMPDIR) is
# not counted. A program on the faked clock the tests use (faked_clock_preload) leaves nothing,
# SIGKILL or not.
# Usage: leftovers_test.sh BIN_DIR FAKETIME_LIBRARY
set -euo pipefail
bin="$(cd "$1" && pwd)"
library="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../process_test.bash"
source "$here/../../scripts/faketime.bash"
check="$here/leftovers.sh"
work="$(mktemp -d)"
cleanup() {
    [[ -z ${theirs:-} ]] || rm -f "/dev/shm/faketime_shm_$theirs" "/dev/shm/sem.faketime_sem_$theirs"
    rm -rf "$work"
}
trap cleanup EXIT
run_tmp="$work/tmp"
state="$work/state"

# Usage: killed_program TMPDIR LD_PRELOAD [WATCHED]   Prints the process id of a program on the
# faked clock, ended by SIGKILL once it runs; with WATCHED, once the watch has taken its shared
# memory for the run's too (the watch looks while the program runs, and a loaded machine may let
# it look late).
killed_program() {
    rm -f "$work/ready"
    TMPDIR="$1" LD_PRELOAD="$2" FAKETIME="@2026-01-05 09:05:10" \
        bash -c 'echo >"$0"; exec sleep 60' "$work/ready" &
    local pid=$! _
    for _ in $(seq 200); do
        if [[ -e $work/ready ]] &&
            { [[ -z ${3:-} ]] || grep -qx "faketime_shm_$pid" "$state/made"; }; then
            break
        fi
        sleep 0.05
    done
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null || true
    echo "$pid"
}

in_run() { TMPDIR="$run_tmp" "$check" "$1" "$state" "$run_tmp"; }

in_run watch >/dev/null
ours="$(killed_program "$run_tmp" "$library" watched)"
theirs="$(killed_program "$work/another-run" "$library")"
faked="$(killed_program "$run_tmp" "$(faked_clock_preload "$library" "$bin")")"
[[ -e /dev/shm/faketime_shm_$ours && -e /dev/shm/faketime_shm_$theirs ]] ||
    fail "libfaketime left no shared memory for a killed program: nothing to check"
touch "$run_tmp/file"
mkdir "$run_tmp/folder"

if said="$(in_run check 2>&1)"; then fail "the check passed: $said"; fi
for left in "/dev/shm/faketime_shm_$ours" "/dev/shm/sem.faketime_sem_$ours" "$run_tmp/file" \
    "$run_tmp/folder"; do
    grep -qF "left behind by this run: $left" <<<"$said" || fail "$left not named: $said"
    [[ ! -e $left ]] || fail "$left not removed"
done
! grep -q "_$theirs\$" <<<"$said" || fail "another run's entries named: $said"
[[ -e /dev/shm/faketime_shm_$theirs ]] || fail "another run's entries removed"
! grep -q "_$faked\$" <<<"$said" || fail "the faked clock's program left entries: $said"
echo "named and removed: $(grep -c "left behind" <<<"$said") entries; another run's kept"

in_run watch >/dev/null
said="$(in_run check 2>&1)" || fail "the next run's check failed: $said"
echo "the next run: $said"
