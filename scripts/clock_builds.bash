# shellcheck shell=bash
# The clock's display builds, as a configured build lists them beside its programs, in
# BIN_DIR/clock-builds.txt, one name a line. The build writes that file from STN_PROFILES in the
# top CMakeLists.txt, the one list of them.

# Usage: clock_builds BIN_DIR   (prints the names, one a line)
clock_builds() {
    local list="$1/clock-builds.txt"
    if [[ ! -f $list ]]; then
        echo "no $list: configure the build first (cmake --preset release)" >&2
        return 1
    fi
    cat "$list"
}

# Prints NAME when BIN_DIR has that build, or the first build when NAME is empty; otherwise says
# which builds there are and fails.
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
