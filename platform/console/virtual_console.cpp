#include "platform/console/virtual_console.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace platform {
namespace {

// The kernel's numbers for its virtual consoles: major 4, minors 1 to 63 (0 is the active one,
// /dev/tty0; the minors above are serial lines).
constexpr unsigned kConsoleMajor = 4;
constexpr unsigned kLastConsoleMinor = 63;

}  // namespace

bool IsVirtualConsole(int fd) {
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode)) {
        return false;
    }
    const unsigned minor_number = minor(status.st_rdev);
    return major(status.st_rdev) == kConsoleMajor && minor_number >= 1 &&
           minor_number <= kLastConsoleMinor;
}

}  // namespace platform
