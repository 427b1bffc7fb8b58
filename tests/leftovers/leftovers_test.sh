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

# Usage: made_since FILE START   Whether FILE was made at START ($EPOCHREALTIME) or later; the
# file system's clock may run a few milliseconds behind.
made_since() {
    [[ -e $1 ]] && (($(stat -c %.6Y "$1" | tr -d .) >= ${2/./} - 50000))
}

# Usage: killed_program TMPDIR LD_PRELOAD   Starts a program on the faked clock and ends it by
# SIGKILL once it runs; prints its process id, and "made" when libfaketime made a pair for it: a
# pair left by an earlier process of the same id (another suite's) is not made again. The run's
# own is killed once the watch has taken it, which it does while the program runs (late, on a
# loaded machine).
killed_program() {
    local start=$EPOCHREALTIME pid _ made=""
    rm -f "$work/ready"
    TMPDIR="$1" LD_PRELOAD="$2" FAKETIME="@2026-01-05 09:05:10" \
        bash -c 'echo >"$0"; exec sleep 60' "$work/ready" &
    pid=$!
    for _ in $(seq 200); do
        [[ ! -e $work/ready ]] || break
        sleep 0.05
    done
    if made_since "/dev/shm/faketime_shm_$pid" "$start" &&
        made_since "/dev/shm/sem.faketime_sem_$pid" "$start"; then
        made=" made"
    fi
    if [[ -n $made && $1 == "$run_tmp" ]]; then
        for _ in $(seq 200); do
            (($(grep -cx -e "faketime_shm_$pid" -e "sem.faketime_sem_$pid" "$state/made") < 2)) ||
                break
            sleep 0.05
        done
    fi
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null || true
    echo "$pid$made"
}

# Usage: program_leaving_a_pair TMPDIR   Prints the process id of a killed program on libfaketime
# alone that left its pair.
program_leaving_a_pair() {
    local killed _
    for _ in $(seq 5); do
        killed="$(killed_program "$1" "$library")"
        if [[ $killed == *" made" ]]; then
            echo "${killed% made}"
            return 0
        fi
    done
    fail "libfaketime made no shared memory for five programs: nothing to check"
}

in_run() { TMPDIR="$run_tmp" "$check" "$1" "$state" "$run_tmp"; }

in_run watch >/dev/null
ours="$(program_leaving_a_pair "$run_tmp")" || exit 1
theirs="$(program_leaving_a_pair "$work/another-run")" || exit 1
faked="$(killed_program "$run_tmp" "$(faked_clock_preload "$library" "$bin")")"
[[ $faked != *" made" ]] || fail "a program on the tests' faked clock left libfaketime's pair"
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
