# Sourced by the scripts that run a program on a faked wall clock.
# Usage: faketime_library FILE_NAME   (libfaketime.so.1, or libfaketimeMT.so.1)
# Prints the build machine's own libfaketime, or STN_FAKETIME_LIBRARY when that names another:
# libraries for other architectures may be installed beside it. Fails with a message when the
# file is missing.
faketime_library() {
    local library="${STN_FAKETIME_LIBRARY:-/usr/lib/$(gcc -dumpmachine)/faketime/$1}"
    [[ -e $library ]] || { echo "libfaketime not found: $library (install faketime)" >&2; return 1; }
    echo "$library"
}
