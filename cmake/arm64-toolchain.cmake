# Cross build for 64-bit ARM Linux (a Raspberry Pi 3, 4 or 5 on a 64-bit system) with Debian's
# aarch64-linux-gnu toolchain and the arm64 multiarch packages of the libraries
# (scripts/install-deps.sh --arm64 installs both).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# The arm64 libraries live beside the machine's own, under /usr/lib/aarch64-linux-gnu.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for arm64")

# Build-time tools and the tests run under user-mode emulation. The multiarch arm64 C library
# (libc6:arm64) sits where an arm64 system has it, so the machine's own root serves as the
# emulator's; with the cross toolchain's folder as its root, a forked emulated process hangs.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)
