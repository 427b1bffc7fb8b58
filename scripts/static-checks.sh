#!/usr/bin/env bash
# Runs clang-tidy (checks in .clang-tidy) and cppcheck over the project's own sources as a build
# compiled them, and shellcheck over its scripts; fails when any of them reports anything. The
# release preset's tests run it.
#
#   scripts/static-checks.sh build/release
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:?usage: static-checks.sh BUILD_DIR}" && pwd)"
database="$build/compile_commands.json"
jobs="${STN_CHECK_JOBS:-$(nproc)}"
cd "$root" || exit 1

# The first of the given commands that is installed.
find_tool() {
    local name
    for name in "$@"; do
        if command -v "$name" >/dev/null; then
            command -v "$name"
            return 0
        fi
    done
    echo "static-checks: none of $* is installed; run scripts/install-deps.sh" >&2
    return 1
}

# Our own sources in the build's compile database; generated ones live in the build folder.
own_sources() {
    sed -n 's/^[[:space:]]*"file": "\(.*\)",\{0,1\}$/\1/p' "$database" |
        grep "^$root/" | grep -v "^$build/" | sort -u
}

run_clang_tidy() {
    local tidy
    tidy="$(find_tool clang-tidy-14 clang-tidy)" || return 1
    # clang-tidy reports on stdout; on stderr it also counts the warnings it filtered out.
    local counts='^[0-9]+ (warning|error)s? (and [0-9]+ (warning|error)s? )?generated\.$'
    own_sources |
        xargs -d '\n' -P "$jobs" -n 1 "$tidy" -p "$build" --quiet --warnings-as-errors='*' \
            2> >(grep -v -E "$counts" >&2)
}

run_cppcheck() {
    local cppcheck
    cppcheck="$(find_tool cppcheck)" || return 1
    mkdir -p "$build/cppcheck"
    # warning: real faults; performance: needless copies; portability: size and cast assumptions.
    # Style is left to clang-tidy and the compiler's warnings. -i skips the generated sources.
    "$cppcheck" --project="$database" -i"$build/" --cppcheck-build-dir="$build/cppcheck" \
        --std=c++20 --library=posix,googletest,sdl \
        --enable=warning,performance,portability --inline-suppr --error-exitcode=1 \
        -j "$jobs" --quiet --template='{file}:{line}:{column}: {severity}: {message} [{id}]'
}

# Every shell script of the tree: named .sh or .bash, or starting with a shell's #! line.
own_scripts() {
    find "$root" \( -path "$root/build" -o -path "$build" -o -path "$root/.git" \) -prune -o \
        -type f -print | sort | while read -r file; do
        case "$file" in
            *.sh | *.bash) echo "$file" ;;
            *) head -n 1 "$file" | grep -Eq '^#!(/usr)?/bin/(env )?(ba)?sh\b' && echo "$file" ;;
        esac
    done
}

run_shellcheck() {
    local shellcheck
    shellcheck="$(find_tool shellcheck)" || return 1
    # -x with the scripts' own folders follows what each one sources.
    own_scripts | xargs -d '\n' "$shellcheck" -x -P SCRIPTDIR -f gcc
}

[[ -f "$database" ]] || {
    echo "static-checks: no $database; configure the build first (cmake --preset release)" >&2
    exit 1
}
status=0
echo "clang-tidy over $(own_sources | wc -l) files"
run_clang_tidy || status=1
echo "cppcheck"
run_cppcheck || status=1
echo "shellcheck over $(own_scripts | wc -l) scripts"
run_shellcheck || status=1
if [[ $status -eq 0 ]]; then
    echo "static checks: clean"
fi
exit "$status"
