#include "lib/stnutil/text_routines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/console/console.h"

namespace {

constexpr int kUpperCaseLimit = 250;
constexpr std::uint16_t kReplicateLimit = 250;
constexpr unsigned char kQuestionMark = 63;
constexpr unsigned char kBlank = 32;
constexpr unsigned char kBell = 7;
constexpr int kFileNameLimit = 79;

// Opens the named file for reading and closes it again; true when both worked and it is a file.
// Anything else that is there but is neither a file nor a directory counts as there, unopened: an
// open can block (a named pipe) or act (a serial line raises its control lines), and the reader of
// the file refuses it with its own error.
bool OpensForReading(const Text& name) {
    struct stat entry {};
    if (stat(name.ToString().c_str(), &entry) != 0) {
        return false;
    }
    if (!S_ISREG(entry.st_mode)) {
        return !S_ISDIR(entry.st_mode);
    }
    // Non-blocking, in case the file was replaced by a named pipe since.
    const int fd = open(name.ToString().c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    // Linux opens a directory for reading, but a directory is not a file that can be read.
    struct stat status {};
    const bool is_file = fstat(fd, &status) == 0 && !S_ISDIR(status.st_mode);
    const bool closed = close(fd) == 0;
    return is_file && closed;
}

}  // namespace

Text UpperCase(const Text& text) {
    Text result = LeftStr(text, kUpperCaseLimit);
    Text upper;
    for (int i = 0; i < result.Length(); ++i) {
        unsigned char character = result[i];
        if (character >= 'a' && character <= 'z') {
            character = static_cast<unsigned char>(character - 32);
        }
        upper.Append(character);
    }
    return upper;
}

Text Replicate(std::uint16_t count, std::int16_t character_code) {
    const std::uint16_t copies = count > kReplicateLimit ? kReplicateLimit : count;
    const unsigned char character = character_code < 0 || character_code > 255
                                        ? kQuestionMark
                                        : static_cast<unsigned char>(character_code);
    Text result;
    for (std::uint16_t i = 0; i < copies; ++i) {
        result.Append(character);
    }
    return result;
}

Text TrimRight(const Text& text) {
    int length = text.Length();
    while (length > 0 && text[length - 1] == kBlank) {
        --length;
    }
    Text result = text;
    result.Truncate(length);
    return result;
}

Text TrimLeft(const Text& text) {
    int first = 0;
    while (first < text.Length() && text[first] == kBlank) {
        ++first;
    }
    return Text(text.View().substr(static_cast<std::size_t>(first)));
}

Text MidStr(const Text& text, std::int16_t start, std::int16_t count) {
    const int first = start < 1 ? 1 : start;
    if (first > text.Length() || count <= 0) {
        return Text();
    }
    return Text(
        text.View().substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(count)));
}

Text LeftStr(const Text& text, std::int16_t count) {
    if (count <= 0) {
        return Text();
    }
    return Text(text.View().substr(0, static_cast<std::size_t>(count)));
}

bool FileExists(const Text& file_name) {
    const Text name = LeftStr(file_name, kFileNameLimit);
    // A code 0 would cut the name short at the operating system and test another file.
    if (name.Empty() || name.View().find('\0') != std::string_view::npos) {
        return false;
    }
    // A failed test must leave nothing behind for the program's later file operations.
    const int saved_errno = errno;
    const bool exists = OpensForReading(name);
    errno = saved_errno;
    return exists;
}

void SetColors(std::int16_t foreground, std::int16_t background, std::int16_t third_value) {
    if (background < 0 || background > 7 || foreground < 0 || foreground > 31 || third_value < 0 ||
        third_value > 15) {
        return;
    }
    const int blink = foreground >= 16 ? 128 : 0;
    SetTextAttribute(static_cast<std::uint8_t>(blink + 16 * background + foreground % 16));
}

void Beep() {
    WriteText(Text(kBell));
}
