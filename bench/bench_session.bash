# shellcheck shell=bash
# Sourced by the benchmark scripts that run the built programs: the source tree as `root`, the
# figures of process_figures.bash, the display builds of clock_builds.bash, and a session's start
# and end.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/process_figures.bash"
source "$root/scripts/built_programs.bash"
source "$root/scripts/clock_builds.bash"

# Sets `bin`, the programs' folder, and `work`, a fresh private scratch folder that holds the
# example station file. With BIN_DIR empty, `bin` is build/release/bin with PROGRAMs built there;
# a BIN_DIR given must hold them (built_programs in scripts/built_programs.bash).
# Usage: start_bench_session BIN_DIR PROGRAM...
start_bench_session() {
    # shellcheck disable=SC2034  # for the script that sources this
    bin="$(built_programs "$@")"
    work="$(mktemp -d)"
    cp "$root/docs/example/CALLSIGN.CFG" "$work/"
}

# For the script's exit: ends the background jobs it still has running (the measured programs,
# Xvfb, a sound server), waits for them, and removes `work`, unless STN_KEEP_WORK is set.
end_bench_session() {
    local running
    running="$(jobs -pr)"
    if [[ -n $running ]]; then
        # One process number a word.
        # shellcheck disable=SC2086
        kill $running 2>/dev/null || true
    fi
    wait 2>/dev/null || true
    if [[ -n ${STN_KEEP_WORK:-} ]]; then
        echo "files kept in $work"
    else
        rm -rf "$work"
    fi
}
