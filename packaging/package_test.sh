#!/usr/bin/env bash
# Builds the Debian package from a configured, built tree, unpacks it into a scratch root (never
# into the machine itself) and checks that the package holds what it should and that the
# installed clock starts.
# Usage: packaging/package_test.sh BUILD_DIR
# In a cross build STN_EMULATOR is the command that runs the target machine's programs.
set -euo pipefail
build_dir="$(cd "$1" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "package test: $*" >&2
    exit 1
}

read -r -a emulator <<<"${STN_EMULATOR-}"

# The libraries a program loads, as its own dynamic loader lists them: ldd knows only this
# machine's loaders.
loaded_libraries() {
    local loader
    loader="$(readelf --program-headers "$1" | sed -n 's/.*program interpreter: \(.*\)]$/\1/p')"
    "${emulator[@]}" "$loader" --list "$1"
}

(cd "$build_dir" && cpack -G DEB -B "$scratch/package" >"$scratch/cpack.log") ||
    { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
debs=("$scratch"/package/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "expected one .deb, found: ${debs[*]}"
deb="${debs[0]}"

depends="$(dpkg-deb --field "$deb" Depends)"
for library in libsdl2-2.0-0 libtinfo6 libpng16-16 libc6 libstdc++6; do
    [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
[[ "$(dpkg-deb --field "$deb" Maintainer)" == "Station Clock Team" ]] || fail "wrong Maintainer"

root="$scratch/root"
dpkg-deb --extract "$deb" "$root"
for file in usr/bin/stnclock-vga usr/bin/stnclock-ega usr/bin/stnclock-cga usr/bin/stnprep; do
    [[ -x $root/$file ]] || fail "missing program $file"
    if loaded_libraries "$root/$file" | grep -q 'not found'; then
        fail "$file needs a library that is not installed"
    fi
done
man1="$root/usr/share/man/man1"
for page in stnclock stnprep stnclock-vga stnclock-ega stnclock-cga; do
    [[ -f $man1/$page.1.gz ]] || fail "missing manual page $page(1)"
    warnings="$(MANWIDTH=80 man --warnings -l "$man1/$page.1.gz" 2>&1 >/dev/null)"
    [[ -z $warnings ]] || fail "manual page $page(1) has warnings: $warnings"
done
[[ "$(readlink "$man1/stnclock-vga.1.gz")" == stnclock.1.gz ]] || fail "stnclock-vga(1) is no link"
[[ -f $root/usr/share/doc/stnclock/fonts-acknowledgement.txt ]] || fail "missing font notice"
desktop="$root/usr/share/applications/stnclock.desktop"
[[ -f $desktop ]] || fail "missing desktop entry"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate --no-hints "$desktop" || fail "desktop entry does not validate"
fi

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
