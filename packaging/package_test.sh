#!/usr/bin/env bash
# Builds the Debian package from a configured, built tree, checks it with lintian, unpacks it into
# a scratch root (never into the machine itself) and checks that the package holds what it
# should, that the desktop's files validate and that the installed programs start.
# Usage: packaging/package_test.sh BUILD_DIR
# In a cross build STN_EMULATOR is the command that runs the target machine's programs. With
# STN_PACKAGE_DIR set, the package is copied into that folder once it has passed every check.
set -euo pipefail
build_dir="$(cd "$1" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "package test: $*" >&2
    exit 1
}

read -r -a emulator <<<"${STN_EMULATOR-}"
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/clock_builds.bash"
clock_programs=()
for build in $(clock_builds "$build_dir/bin"); do
    clock_programs+=("stnclock-$build")
done

# The libraries a program loads, as its own dynamic loader lists them: ldd knows only this
# machine's loaders.
loaded_libraries() {
    local loader
    loader="$(readelf --program-headers "$1" | sed -n 's/.*program interpreter: \(.*\)]$/\1/p')"
    "${emulator[@]}" "$loader" --list "$1"
}

# The version the CMake project sets, as the configured tree recorded it.
release_version() {
    sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt"
}

(cd "$build_dir" && cpack -G DEB -B "$scratch/package" >"$scratch/cpack.log") ||
    { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
debs=("$scratch"/package/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "expected one .deb, found: ${debs[*]}"
deb="${debs[0]}"

depends="$(dpkg-deb --field "$deb" Depends)"
for library in libsdl2-2.0-0 libx11-6 libhamlib4 libdrm2 libtinfo6 libpng16-16 libc6 libstdc++6; do
    [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
[[ "$(dpkg-deb --field "$deb" Version)" == "$(release_version)" ]] ||
    fail "the package's version is not the project's $(release_version)"

# No error and no warning; the information tags (hardening notes and the like) are no fault.
# Its temporary files in the scratch folder: it leaves one behind (mldbm-elf-*).
TMPDIR="$scratch" lintian --fail-on error,warning "$deb" \
    >"$scratch/lintian.log" 2>&1 || { cat "$scratch/lintian.log" >&2; fail "lintian found faults"; }

root="$scratch/root"
dpkg-deb --extract "$deb" "$root"
programs=("${clock_programs[@]}" stnprep)
for program in "${programs[@]}"; do
    [[ -x $root/usr/bin/$program ]] || fail "missing program $program"
    if loaded_libraries "$root/usr/bin/$program" | grep -q 'not found'; then
        fail "$program needs a library that is not installed"
    fi
done
# Every installed program, the launcher too, names the release's version. The launcher is a
# shell script, run by this machine's shell.
for program in "${programs[@]}" stnclock-launcher; do
    run=("${emulator[@]}")
    [[ $program == stnclock-launcher ]] && run=()
    first_line="$("${run[@]}" "$root/usr/bin/$program" --version | head -n 1)"
    [[ $first_line == "$program $(release_version)" ]] ||
        fail "$program --version says \"$first_line\""
done
man1="$root/usr/share/man/man1"
for page in stnclock stnprep stnclock-launcher "${clock_programs[@]}"; do
    [[ -f $man1/$page.1.gz ]] || fail "missing manual page $page(1)"
    warnings="$(MANWIDTH=80 man --warnings -l "$man1/$page.1.gz" 2>&1 >/dev/null)"
    [[ -z $warnings ]] || fail "manual page $page(1) has warnings: $warnings"
    zcat "$man1/$page.1.gz" | head -n 1 | grep -q " \"stnclock $(release_version)\" " ||
        fail "manual page $page(1) does not name the release"
done
# Every build is named where a user looks for it: its page is the clock's page, which names it
# in its NAME and SYNOPSIS sections, and the package's description and metadata name it.
description="$(dpkg-deb --field "$deb" Description | tr '\n' ' ')"
for program in "${clock_programs[@]}"; do
    [[ "$(readlink "$man1/$program.1.gz")" == stnclock.1.gz ]] || fail "$program(1) is no link"
    zcat "$man1/stnclock.1.gz" | sed -n '/^\.SH NAME/{n;p}' | grep -q "${program}[ ,]" ||
        fail "stnclock(1) does not name $program"
    zcat "$man1/stnclock.1.gz" | grep -qx "\.B $program" || fail "stnclock(1) shows no $program"
    [[ $description == *"$program"* ]] || fail "the package's description does not name $program"
    grep -q "<binary>$program</binary>" "$root"/usr/share/metainfo/*.metainfo.xml ||
        fail "the AppStream metadata does not name $program"
done
[[ -f $root/usr/share/doc/stnclock/fonts-acknowledgement.txt ]] || fail "missing font notice"
for entry in stnclock stnclock-setup; do
    desktop="$root/usr/share/applications/$entry.desktop"
    [[ -f $desktop ]] || fail "missing desktop entry $entry"
    desktop-file-validate --no-hints "$desktop" || fail "desktop entry $entry does not validate"
    command="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")"
    [[ -x $root/usr/bin/$command ]] || fail "desktop entry $entry runs $command, which is not installed"
    icon="$(sed -n 's/^Icon=//p' "$desktop")"
    [[ -f $root/usr/share/icons/hicolor/scalable/apps/$icon.svg ]] ||
        fail "desktop entry $entry names the icon $icon, which is not installed"
done
# The console unit and its console where systemd looks for a package's units (console_unit
# checks the unit itself).
for unit in 'stnclock@.service' 'stnclock@.service.d/console.conf'; do
    [[ -f $root/usr/lib/systemd/system/$unit ]] || fail "missing systemd unit file $unit"
done
metainfo=("$root"/usr/share/metainfo/*.metainfo.xml)
[[ ${#metainfo[@]} -eq 1 && -f ${metainfo[0]} ]] || fail "expected one AppStream file"
appstreamcli validate --no-net --pedantic "${metainfo[0]}" || fail "AppStream metadata does not validate"
grep -q "<release version=\"$(release_version)\"" "${metainfo[0]}" ||
    fail "AppStream metadata does not name the release"

# The installed clock, in a folder without a station file, gives the missing-file message.
empty="$scratch/empty"
mkdir "$empty"
status=0
output="$(cd "$empty" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
    "${emulator[@]}" "$root/usr/bin/stnclock-vga" </dev/null | tr -d '\r')" || status=$?
expected="$(printf '\n\n\n\nNEED TO EXECUTE STNPREP FIRST TO CREATE DATA FILE\n\n\n\n')"
[[ $status -eq 0 ]] || fail "installed stnclock-vga ended with $status in an empty folder"
[[ $output == "$expected" ]] || fail "installed stnclock-vga wrote: $output"

# With a station file and no display it loads the file and stops at graphics start-up.
station="$scratch/station"
mkdir "$station"
printf 'Q1ABC\r\nGeneral\r\nPortable station\r\n-5\r\n' >"$station/CALLSIGN.CFG"
status=0
output="$(cd "$station" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
    "${emulator[@]}" "$root/usr/bin/stnclock-vga" </dev/null | tr -d '\r')" || status=$?
[[ $status -eq 1 ]] || fail "installed stnclock-vga ended with $status without a display"
[[ $output == *"Graphics init error: Graphics hardware not detected"* ]] ||
    fail "installed stnclock-vga without a display wrote: $output"
echo "package test: $(basename "$deb") installs and starts"
if [[ -n ${STN_PACKAGE_DIR-} ]]; then
    cp "$deb" "$STN_PACKAGE_DIR/"
fi
