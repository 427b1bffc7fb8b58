// Loads arbitrary bytes as CALLSIGN.CFG and checks the record against the file's rules, read here
// in another way: the text ends at the first byte 26, lines end at a carriage return (and one line
// feed right behind it) or at a line feed, and each line keeps its first 39 bytes.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "lib/stnutil/station_file.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/reference_parse.h"

namespace {

constexpr std::size_t kLineLimit = 39;
constexpr std::size_t kCallsignLimit = 6;
// The load reads no further, whatever the file holds after.
constexpr std::size_t kMostBytesRead = std::size_t{64} * 1024;

struct ExpectedRecord {
    std::string Callsign;
    std::string LicenseClass;
    std::string Comment;
    std::int16_t HoursToUTC = 0;
};

std::string Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string UpperCased(std::string text) {
    for (char& character : text) {
        if (character >= 'a' && character <= 'z') {
            character = static_cast<char>(character - 'a' + 'A');
        }
    }
    return text;
}

// Takes the next line off the front of `rest`, keeping its first 39 bytes.
std::string NextLine(std::string_view& rest) {
    const std::size_t end = rest.find_first_of("\r\n");
    std::string line(rest.substr(0, std::min(end, kLineLimit)));
    if (end == std::string_view::npos) {
        rest = {};
    } else {
        const bool carriage_return = rest[end] == '\r';
        rest.remove_prefix(end + 1);
        if (carriage_return && !rest.empty() && rest.front() == '\n') {
            rest.remove_prefix(1);
        }
    }
    return line;
}

ExpectedRecord ExpectedLoad(std::string_view bytes) {
    std::string_view rest = bytes.substr(0, kMostBytesRead);
    rest = rest.substr(0, rest.find('\x1a'));
    ExpectedRecord record;
    record.Callsign = Trimmed(UpperCased(NextLine(rest))).substr(0, kCallsignLimit);
    record.LicenseClass = Trimmed(NextLine(rest));
    record.Comment = Trimmed(NextLine(rest));
    if (!rest.empty()) {
        const std::string hours = Trimmed(NextLine(rest));
        if (hours.size() < 4) {
            record.HoursToUTC =
                static_cast<std::int16_t>(fuzz::ReferenceParseInteger(hours).value_or(0));
        }
    }
    return record;
}

void WriteStationFile(std::string_view bytes) {
    const int fd = open(kStationFileName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    fuzz::Check(fd >= 0, "the station file can be written");
    fuzz::Check(write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()),
                "the whole station file is written");
    fuzz::Check(close(fd) == 0, "the station file is closed");
}

std::filesystem::path scratch_folder;
int starting_folder = -1;

void RemoveScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(scratch_folder, ignored);
}

}  // namespace

// Every load runs in a folder of its own, so it never touches a real station file; in between,
// the fuzzer is back in the folder it started in, where its corpus paths lead.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string folder =
        (std::filesystem::temp_directory_path() / "stn-fuzz-station-file-XXXXXX").string();
    fuzz::Check(mkdtemp(folder.data()) != nullptr, "a scratch folder is made");
    scratch_folder = folder;
    std::atexit(RemoveScratchFolder);
    starting_folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    fuzz::Check(starting_folder >= 0, "the starting folder can be found again");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzz::Check(chdir(scratch_folder.c_str()) == 0, "the scratch folder is entered");
    WriteStationFile(bytes);

    StationRecord record;
    record.HoursToUTC = 77;  // the load must set it, whatever the file holds
    LoadStationFile(record);
    fuzz::Check(fchdir(starting_folder) == 0, "the starting folder is entered again");

    const ExpectedRecord expected = ExpectedLoad(bytes);
    fuzz::CheckSame(record.Callsign.View(), expected.Callsign, "callsign");
    fuzz::CheckSame(record.LicenseClass.View(), expected.LicenseClass, "licence class");
    fuzz::CheckSame(record.Comment.View(), expected.Comment, "comment");
    fuzz::Check(record.HoursToUTC == expected.HoursToUTC, "hours to UTC");
    return 0;
}
