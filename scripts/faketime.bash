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

# Usage: set_faked_clock FILE TIME
# Sets the time a program run with FAKETIME_TIMESTAMP_FILE=FILE sees. The file is replaced whole,
# never rewritten in place: libfaketime reads it at every call and gives the real time for a file
# it finds empty.
set_faked_clock() {
    echo "$2" >"$1.new"
    mv "$1.new" "$1"
}

# Usage: faked_clock_preload LIBRARY BIN_DIR
# Prints the LD_PRELOAD of a program on LIBRARY's faked clock: LIBRARY behind BIN_DIR's
# faketime_unshared.so, without which libfaketime leaves a semaphore and a shared-memory segment in
# /dev/shm for every program that a signal ends (tests/support/faketime_unshared.c). Fails with a
# message when either is missing.
faked_clock_preload() {
    local library=$1 unshared=$2/faketime_unshared.so
    [[ -e $library ]] || { echo "libfaketime not found: $library (install faketime)" >&2; return 1; }
    [[ -e $unshared ]] || { echo "not built: $unshared (the faketime_unshared target)" >&2; return 1; }
    echo "$unshared:$library"
}
