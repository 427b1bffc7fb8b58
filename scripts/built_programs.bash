# shellcheck shell=bash
# Sourced by the scripts that run built programs (the benchmarks, the soak, the screenshots), so
# that each works on a fresh clone: it builds what it runs, or names the one command that does.
built_programs_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Usage: built_programs BIN_DIR FILE...
# FILEs are programs or preload libraries (NAME.so) of the build, each its own target (NAME).
# With BIN_DIR empty: installs what is missing of scripts/packages.txt, configures the release
# preset if it is not yet, and builds the FILEs' targets there, all on standard error, away from
# a benchmark's figures; prints build/release/bin. With a BIN_DIR: builds nothing, prints it, and
# fails when a FILE is missing there, with the command that builds it.
built_programs() {
    local bin=$1 file targets=()
    shift
    for file in "$@"; do
        targets+=("${file%.so}")
    done
    if [[ -z $bin ]]; then
        local build="$built_programs_root/build/release"
        # Called as $(...), where a failing step would not end the script by itself.
        {
            "$built_programs_root/scripts/install-deps.sh" &&
                { [[ -f $build/CMakeCache.txt ]] ||
                    (cd "$built_programs_root" && cmake --preset release >/dev/null); } &&
                echo "Building ${targets[*]} in $build ..." &&
                cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
        } >&2 || return 1
        bin="$build/bin"
    fi
    bin="$(cd "$bin" && pwd)" || return 1
    for file in "$@"; do
        if [[ ! -e $bin/$file ]]; then
            local tree="${bin%/*}"
            if [[ -f $tree/CMakeCache.txt ]]; then
                echo "no $bin/$file: build it with: cmake --build $tree --target ${file%.so}" >&2
            else
                echo "no $bin/$file: build the target ${file%.so} into $bin first" >&2
            fi
            return 1
        fi
    done
    echo "$bin"
}
