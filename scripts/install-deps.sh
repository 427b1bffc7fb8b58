#!/usr/bin/env bash
# Installs the Debian packages of scripts/packages.txt that are missing, through sudo when not run
# as root; with --arm64 also those of scripts/packages-arm64.txt for the arm64 cross build
# (scripts/test-arm64.sh); with --boot also those of scripts/packages-boot.txt for the boot test
# (scripts/boot-test.sh). When they cannot be installed it names them and the command that
# would, and fails.
# Usage: scripts/install-deps.sh [--arm64 | --boot]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
lists=("$here/packages.txt")
case "${1-}" in
    "") ;;
    --arm64) lists+=("$here/packages-arm64.txt") ;;
    --boot) lists+=("$here/packages-boot.txt") ;;
    *) echo "usage: $0 [--arm64 | --boot]" >&2; exit 2 ;;
esac
mapfile -t wanted < <(cat "${lists[@]}" | grep -v -e '^#' -e '^[[:space:]]*$')

missing=()
for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

cannot_install() {
    {
        echo "install-deps: $1"
        echo "These Debian packages are missing: ${missing[*]}"
        echo "Install them as root (or through sudo), then run this again:"
        echo "    apt-get update && apt-get install --no-install-recommends ${missing[*]}"
    } >&2
    exit 1
}

as_root=()
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || cannot_install "not run as root, and sudo is not installed."
    as_root=(sudo)
fi
# Another package manager run (an automatic update, another build) may hold the locks for a
# while; wait for it rather than fail. The install waits by itself; the update of the package
# lists does not, so it is tried again while their lock is held.
apt_get=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)

update_package_lists() {
    local attempt output
    for attempt in $(seq 60); do
        if output="$("${apt_get[@]}" update -qq 2>&1)"; then
            return 0
        fi
        if ! grep -q "Could not get lock" <<<"$output"; then
            echo "$output" >&2
            return 1
        fi
        [[ $attempt -eq 1 ]] && echo "Waiting for another package manager run to finish..."
        sleep 10
    done
    return 1
}

echo "Installing the missing Debian packages: ${missing[*]}"
if [[ ${1-} == --arm64 ]] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
    "${as_root[@]}" dpkg --add-architecture arm64 || cannot_install "dpkg cannot add arm64."
fi
update_package_lists || cannot_install "the package lists could not be updated."
"${apt_get[@]}" install -y -q --no-install-recommends "${missing[@]}" ||
    cannot_install "the packages could not be installed."
