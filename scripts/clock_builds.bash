# shellcheck shell=bash
# The clock's display builds, as a configured build lists them beside its programs, in
# BIN_DIR/clock-builds.txt, one name a line. The build writes that file from STN_PROFILES in the
# top CMakeLists.txt, the one list of them.
clock_builds_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Usage: clock_builds BIN_DIR   (prints the names, one a line)
# With BIN_DIR empty: the release build's, configured first when it is not yet (as built_programs
# in scripts/built_programs.bash does before it builds there), all on standard error.
clock_builds() {
    local bin="${1:-$clock_builds_root/build/release/bin}"
    if [[ -z $1 && ! -f $bin/clock-builds.txt ]]; then
        {
            "$clock_builds_root/scripts/install-deps.sh" &&
                (cd "$clock_builds_root" && cmake --preset release >/dev/null)
        } >&2 || return 1
    fi
    if [[ ! -f $bin/clock-builds.txt ]]; then
        echo "no $bin/clock-builds.txt: configure the build first (cmake --preset release)" >&2
        return 1
    fi
    cat "$bin/clock-builds.txt"
}

# Prints NAME when BIN_DIR has that build, or the first build when NAME is empty; otherwise says
# which builds there are and fails. BIN_DIR may be empty, as for clock_builds.
# Usage: chosen_clock_build BIN_DIR [NAME]
chosen_clock_build() {
    local builds
    builds="$(clock_builds "$1")" || return 1
    if [[ -z ${2-} ]]; then
        head -n 1 <<<"$builds"
    elif grep -qx -- "$2" <<<"$builds"; then
        echo "$2"
    else
        echo "no clock build \"$2\"; the builds are: $(paste -sd ' ' <<<"$builds")" >&2
        return 1
    fi
}

# Usage: clock_programs BIN_DIR   (prints stnclock-NAME for each build, one a line)
clock_programs() {
    local builds build
    builds="$(clock_builds "$1")" || return 1
    for build in $builds; do
        echo "stnclock-$build"
    done
}
