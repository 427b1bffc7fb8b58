#include "lib/stnutil/station_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <string>

#include "base/control_codes.h"
#include "lib/stnutil/runtime_error.h"
#include "lib/stnutil/text_routines.h"

namespace {

constexpr int kLineLimit = 39;
constexpr int kCallsignLimit = 6;
constexpr int kHoursTextLimit = 4;
constexpr int kNoByte = -1;

constexpr std::uint16_t kLoadSegment = 0x0010;
constexpr std::uint16_t kSaveSegment = 0x0011;

constexpr ErrorPlace kLoadOpen{kLoadSegment, 0x0001};
constexpr ErrorPlace kLoadRead{kLoadSegment, 0x0002};
constexpr ErrorPlace kLoadClose{kLoadSegment, 0x0003};

constexpr ErrorPlace kSaveCheckOld{kSaveSegment, 0x0001};
constexpr ErrorPlace kSaveCreate{kSaveSegment, 0x0002};
constexpr ErrorPlace kSaveSetMode{kSaveSegment, 0x0003};
constexpr ErrorPlace kSaveWrite{kSaveSegment, 0x0004};
constexpr ErrorPlace kSaveFlush{kSaveSegment, 0x0005};
constexpr ErrorPlace kSaveClose{kSaveSegment, 0x0006};
constexpr ErrorPlace kSaveReplace{kSaveSegment, 0x0007};
constexpr ErrorPlace kSaveFlushDirectory{kSaveSegment, 0x0008};

constexpr int kAccessDenied = 5;
constexpr int kDiskFull = 101;

// The file is read through a small buffer, so an overlong line costs no memory.
struct StationFileReader {
    int Fd = -1;
    std::array<unsigned char, 512> Buffer{};
    std::size_t Position = 0;
    std::size_t Filled = 0;
    bool PhysicalEnd = false;
};

// The next byte without consuming it, or kNoByte at the physical end of the file.
int PeekByte(StationFileReader& reader) {
    while (reader.Position == reader.Filled && !reader.PhysicalEnd) {
        const ssize_t count = read(reader.Fd, reader.Buffer.data(), reader.Buffer.size());
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            RuntimeErrorReport(ErrorNumberFromErrno(errno), kLoadRead);
        }
        reader.Position = 0;
        reader.Filled = static_cast<std::size_t>(count);
        reader.PhysicalEnd = count == 0;
    }
    return reader.Position < reader.Filled ? reader.Buffer[reader.Position] : kNoByte;
}

void SkipByte(StationFileReader& reader) {
    ++reader.Position;
}

bool AtEndOfText(StationFileReader& reader) {
    const int next = PeekByte(reader);
    return next == kNoByte || next == control_code::kCtrlZ;
}

// One line: up to the carriage return, byte 26 or the end of the file, of which the first 39
// bytes are kept. The carriage return and one line feed right behind it are passed; byte 26
// never is, so every line after it reads as empty.
BoundedText<kLineLimit> ReadStationLine(StationFileReader& reader) {
    BoundedText<kLineLimit> line;
    while (!AtEndOfText(reader)) {
        const auto character = static_cast<unsigned char>(PeekByte(reader));
        SkipByte(reader);
        if (character == control_code::kCarriageReturn) {
            if (PeekByte(reader) == control_code::kLineFeed) {
                SkipByte(reader);
            }
            break;
        }
        line.Append(character);
    }
    return line;
}

[[noreturn]] void FailSave(int error_number, int fd, const char* temporary_name, ErrorPlace place) {
    if (fd >= 0) {
        close(fd);
    }
    unlink(temporary_name);
    RuntimeErrorReport(error_number, place);
}

// An old file that the user may not change stays as it is; the save stops before writing.
// The owner's write bit is checked as well as access(), since the superuser passes access().
void RefuseProtectedStationFile() {
    struct stat status {};
    if (stat(kStationFileName, &status) != 0) {
        if (errno == ENOENT) {
            return;
        }
        RuntimeErrorReport(ErrorNumberFromErrno(errno), kSaveCheckOld);
    }
    if (S_ISDIR(status.st_mode) || (status.st_mode & S_IWUSR) == 0) {
        RuntimeErrorReport(kAccessDenied, kSaveCheckOld);
    }
    if (faccessat(AT_FDCWD, kStationFileName, W_OK, AT_EACCESS) != 0) {
        RuntimeErrorReport(ErrorNumberFromErrno(errno), kSaveCheckOld);
    }
}

std::string StationFileBytes(const Text& callsign, const Text& license_class, const Text& comment,
                             const Text& hours_text) {
    std::string bytes;
    for (const Text* line : {&callsign, &license_class, &comment, &hours_text}) {
        bytes += line->View();
        bytes += static_cast<char>(control_code::kCarriageReturn);
        bytes += static_cast<char>(control_code::kLineFeed);
    }
    return bytes;
}

// The mode an ordinary newly created file gets; the temporary file starts private.
mode_t OrdinaryFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

// Gives the error number of a failed write, or 0 when every byte went out.
int WriteAll(int fd, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return ErrorNumberFromErrno(errno);
        }
        if (count == 0) {
            return kDiskFull;
        }
        written += static_cast<std::size_t>(count);
    }
    return 0;
}

// Makes the new name's entry durable. A directory that cannot be opened for reading, or a file
// system without directory sync, leaves the rename as the operating system keeps it.
void FlushCurrentDirectory() {
    const int directory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) {
        return;
    }
    const int flushed = fsync(directory);
    const int flush_error = errno;
    close(directory);
    if (flushed != 0 && flush_error != EINVAL) {
        RuntimeErrorReport(ErrorNumberFromErrno(flush_error), kSaveFlushDirectory);
    }
}

}  // namespace

void SaveStationFile(const Text& callsign, const Text& license_class, const Text& comment,
                     const Text& hours_text) {
    RefuseProtectedStationFile();
    const std::string bytes = StationFileBytes(callsign, license_class, comment, hours_text);

    // The new file is written beside the old one and renamed over it only once it is on disk,
    // so a failure at any step leaves the old file as it was.
    char temporary_name[] = "CALLSIGN.CFG.XXXXXX";
    int fd = mkostemp(temporary_name, O_CLOEXEC);
    if (fd < 0) {
        RuntimeErrorReport(ErrorNumberFromErrno(errno), kSaveCreate);
    }
    if (fchmod(fd, OrdinaryFileMode()) != 0) {
        FailSave(ErrorNumberFromErrno(errno), fd, temporary_name, kSaveSetMode);
    }
    if (const int write_error = WriteAll(fd, bytes); write_error != 0) {
        FailSave(write_error, fd, temporary_name, kSaveWrite);
    }
    if (fsync(fd) != 0) {
        FailSave(ErrorNumberFromErrno(errno), fd, temporary_name, kSaveFlush);
    }
    const int closed = close(fd);
    fd = -1;
    if (closed != 0) {
        FailSave(ErrorNumberFromErrno(errno), fd, temporary_name, kSaveClose);
    }
    if (rename(temporary_name, kStationFileName) != 0) {
        FailSave(ErrorNumberFromErrno(errno), fd, temporary_name, kSaveReplace);
    }
    FlushCurrentDirectory();
}

void LoadStationFile(StationRecord& record) {
    record.HoursToUTC = 0;
    StationFileReader reader;
    do {
        reader.Fd = open(kStationFileName, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (reader.Fd < 0 && errno == EINTR);
    if (reader.Fd < 0) {
        RuntimeErrorReport(ErrorNumberFromErrno(errno), kLoadOpen);
    }

    record.Callsign = LeftStr(Trim(UpperCase(ReadStationLine(reader))), kCallsignLimit);
    record.LicenseClass = Trim(ReadStationLine(reader));
    record.Comment = Trim(ReadStationLine(reader));
    if (!AtEndOfText(reader)) {
        const Text hours_text = Trim(ReadStationLine(reader));
        if (hours_text.Length() < kHoursTextLimit) {
            // At most three characters, so the value fits the field.
            record.HoursToUTC = static_cast<std::int16_t>(ParseInteger(hours_text).Value);
        }
    }

    if (close(reader.Fd) != 0) {
        RuntimeErrorReport(ErrorNumberFromErrno(errno), kLoadClose);
    }
}
