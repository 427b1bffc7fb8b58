#include "lib/stnutil/runtime_error.h"

#include <cerrno>
#include <cstdio>

#include "platform/console/console.h"

// How operating-system errors become the system's error numbers.
//
// The open, create, delete and close codes keep their traditional numbers: 2 file not found,
// 3 path not found, 4 too many open files, 5 access denied. A disk that takes fewer bytes than
// were written is 101. Device faults are 150 plus the device's fault code: 150 write-protected
// (a read-only file system), 152 drive not ready, 162 general failure (an I/O error).
//
// The rest are mapped by what the user must do about them:
// - a name too long or looping through links cannot be reached: 3, path not found;
// - a directory in the way, a busy file or a name that already exists refuses the operation
//   just as a protected file does: 5, access denied;
// - a file grown past its size limit has, like a full disk, not taken the bytes: 101;
// - a device or medium that is absent is a drive that is not ready: 152;
// - anything else is a fault the user cannot tell apart from a failing device: 162.
int ErrorNumberFromErrno(int os_error) {
    switch (os_error) {
        case ENOENT:
            return 2;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return 3;
        case EMFILE:
        case ENFILE:
            return 4;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EEXIST:
        case EBUSY:
        case ETXTBSY:
            return 5;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return 101;
        case EROFS:
            return 150;
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM:
            return 152;
        default:
            return 162;
    }
}

Text RuntimeErrorLine(int error_number, ErrorPlace place) {
    char line[48] = {};
    std::snprintf(line, sizeof line, "Runtime error %03d at %04X:%04X.", error_number,
                  static_cast<unsigned>(place.Segment), static_cast<unsigned>(place.Offset));
    return Text(line);
}

void RuntimeErrorReport(int error_number, ErrorPlace place) {
    WriteLine(RuntimeErrorLine(error_number, place));
    ExitProgram(error_number);
}
