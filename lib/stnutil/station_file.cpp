#include "lib/stnutil/station_file.h"

#include <fcntl.h>
#include <linux/limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

#include "base/control_codes.h"
#include "lib/stnutil/runtime_error.h"
#include "lib/stnutil/text_routines.h"
#include "platform/console/temporary_file.h"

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

// A real station file has fewer than 200 bytes; reading ends here whatever follows.
constexpr std::size_t kMostBytesRead = std::size_t{64} * 1024;
// As many links as the kernel follows in one path.
constexpr int kMostLinks = 40;

// The file is read through a small buffer, so an overlong line costs no memory.
struct StationFileReader {
    int Fd = -1;
    std::array<unsigned char, 512> Buffer{};
    std::size_t Position = 0;
    std::size_t Filled = 0;
    std::size_t TotalRead = 0;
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
        reader.TotalRead += reader.Filled;
        reader.PhysicalEnd = count == 0 || reader.TotalRead >= kMostBytesRead;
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

// One line: up to the carriage return, the line feed, byte 26 or the end of the file, of which
// the first 39 bytes are kept. A carriage return and one line feed right behind it are passed as
// one line end; byte 26 never is, so every line after it reads as empty. A line feed alone ends a
// line too: every editor on Linux writes such files, and reading one as a single line would show
// the local time as UTC without a word.
BoundedText<kLineLimit> ReadStationLine(StationFileReader& reader) {
    BoundedText<kLineLimit> line;
    while (!AtEndOfText(reader)) {
        const auto character = static_cast<unsigned char>(PeekByte(reader));
        SkipByte(reader);
        if (character == control_code::kLineFeed) {
            break;
        }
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

// Only a plain file is a station file: a named pipe would block the open and a device could
// give bytes without end, or act on being opened.
void RefuseUnreadableEntry() {
    struct stat entry {};
    if (stat(kStationFileName, &entry) != 0) {
        RuntimeErrorReport(ErrorNumberFromErrno(errno), kLoadOpen);
    }
    if (!S_ISREG(entry.st_mode)) {
        RuntimeErrorReport(kAccessDenied, kLoadOpen);
    }
}

// Stops a save that has made its temporary file: the file goes, the old one stays as it was.
[[noreturn]] void FailSave(int error_number, int fd, ErrorPlace place) {
    if (fd >= 0) {
        close(fd);
    }
    platform::RemoveTemporaryFile();
    platform::ReleaseTemporaryFile();
    RuntimeErrorReport(error_number, place);
}

// The file a save replaces, after the station file's links: a name in a folder.
struct SaveTarget {
    std::string Folder = ".";
    std::string Path = kStationFileName;
    bool Exists = false;
    struct stat Status {};
};

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Following a link by hand escapes the kernel's guard for links in sticky folders open to all
// (a link planted in /tmp by another user), so the same rule is kept here: such a link is
// followed only when it belongs to the user or to the folder's owner.
void RefuseForeignLink(const std::string& link, const struct stat& link_status) {
    struct stat folder {};
    if (stat(FolderOf(link).c_str(), &folder) != 0) {
        RuntimeErrorReport(ErrorNumberFromErrno(errno), kSaveCheckOld);
    }
    const bool open_sticky = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    if (open_sticky && link_status.st_uid != geteuid() && link_status.st_uid != folder.st_uid) {
        RuntimeErrorReport(kAccessDenied, kSaveCheckOld);
    }
}

std::string ReadLinkText(const std::string& link) {
    std::string text(PATH_MAX, '\0');
    const ssize_t length = readlink(link.c_str(), text.data(), text.size());
    if (length < 0) {
        RuntimeErrorReport(ErrorNumberFromErrno(errno), kSaveCheckOld);
    }
    if (static_cast<std::size_t>(length) >= text.size()) {
        RuntimeErrorReport(ErrorNumberFromErrno(ENAMETOOLONG), kSaveCheckOld);
    }
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// The station file, or the file its links end at, so that the save replaces that file and the
// links stay. A link that ends nowhere stops the save.
SaveTarget FindSaveTarget() {
    SaveTarget target;
    for (int links = 0;; ++links) {
        if (lstat(target.Path.c_str(), &target.Status) != 0) {
            if (errno == ENOENT && links == 0) {
                return target;
            }
            RuntimeErrorReport(ErrorNumberFromErrno(errno), kSaveCheckOld);
        }
        if (!S_ISLNK(target.Status.st_mode)) {
            break;
        }
        if (links == kMostLinks) {
            RuntimeErrorReport(ErrorNumberFromErrno(ELOOP), kSaveCheckOld);
        }
        RefuseForeignLink(target.Path, target.Status);
        const std::string destination = ReadLinkText(target.Path);
        target.Path = !destination.empty() && destination.front() == '/'
                          ? destination
                          : FolderOf(target.Path) + "/" + destination;
    }
    target.Exists = true;
    target.Folder = FolderOf(target.Path);
    return target;
}

// An old file that the user may not change, or that is no plain file (a directory, a device, a
// named pipe), stays as it is; the save stops before writing. The owner's write bit is checked as
// well as access(), since the superuser passes access().
void RefuseProtectedStationFile(const SaveTarget& target) {
    if (!target.Exists) {
        return;
    }
    if (!S_ISREG(target.Status.st_mode) || (target.Status.st_mode & S_IWUSR) == 0) {
        RuntimeErrorReport(kAccessDenied, kSaveCheckOld);
    }
    if (faccessat(AT_FDCWD, target.Path.c_str(), W_OK, AT_EACCESS) != 0) {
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

// The new file takes the old one's owner, group and mode, so a private file stays private.
// Another owner or group needs privileges; without them the file stays the user's, and loses
// set-user and set-group bits that would then mean something else.
int TakeOldFileAttributes(int fd, const SaveTarget& target) {
    if (!target.Exists) {
        return fchmod(fd, OrdinaryFileMode());
    }
    mode_t mode = target.Status.st_mode & 07777;
    if (fchown(fd, target.Status.st_uid, target.Status.st_gid) != 0) {
        mode &= static_cast<mode_t>(~(S_ISUID | S_ISGID));
    }
    return fchmod(fd, mode);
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
void FlushFolder(const std::string& folder) {
    const int directory = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
    const SaveTarget target = FindSaveTarget();
    RefuseProtectedStationFile(target);
    const std::string bytes = StationFileBytes(callsign, license_class, comment, hours_text);

    // The new file is written beside the old one and renamed over it only once it is on disk,
    // so a failure at any step leaves the old file as it was. Its name says what it is to whoever
    // finds one after a power cut.
    std::string temporary = target.Path + ".stnprep-unfinished-XXXXXX";
    char* const temporary_name = temporary.data();
    int fd = platform::CreateTemporaryFile(temporary_name);
    if (fd < 0) {
        RuntimeErrorReport(ErrorNumberFromErrno(errno), kSaveCreate);
    }
    if (TakeOldFileAttributes(fd, target) != 0) {
        FailSave(ErrorNumberFromErrno(errno), fd, kSaveSetMode);
    }
    if (const int write_error = WriteAll(fd, bytes); write_error != 0) {
        FailSave(write_error, fd, kSaveWrite);
    }
    if (fsync(fd) != 0) {
        FailSave(ErrorNumberFromErrno(errno), fd, kSaveFlush);
    }
    const int closed = close(fd);
    fd = -1;
    if (closed != 0) {
        FailSave(ErrorNumberFromErrno(errno), fd, kSaveClose);
    }
    if (rename(temporary_name, target.Path.c_str()) != 0) {
        FailSave(ErrorNumberFromErrno(errno), fd, kSaveReplace);
    }
    platform::ReleaseTemporaryFile();
    FlushFolder(target.Folder);
}

void LoadStationFile(StationRecord& record) {
    record.HoursToUTC = 0;
    StationFileReader reader;
    RefuseUnreadableEntry();
    do {
        // Non-blocking, in case the file was replaced by a named pipe since the check.
        reader.Fd = open(kStationFileName, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (reader.Fd < 0 && errno == EINTR);
    if (reader.Fd < 0) {
        RuntimeErrorReport(ErrorNumberFromErrno(errno), kLoadOpen);
    }
    struct stat opened {};
    if (fstat(reader.Fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        RuntimeErrorReport(kAccessDenied, kLoadOpen);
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

std::string StationFileProblem() {
    struct stat entry {};
    if (stat(kStationFileName, &entry) != 0) {
        return errno == ENOENT ? std::string() : std::strerror(errno);
    }
    if (S_ISDIR(entry.st_mode)) {
        return std::strerror(EISDIR);
    }
    // Non-blocking, as the file test opens it: the entry may be a named pipe by now.
    const int fd = open(kStationFileName, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return std::strerror(errno);
    }
    close(fd);
    return {};
}
