/*
 * Looks through the command line for the first information request, prints its answer and tells
 * the caller whether it printed one.
 */
#include "lib/stnutil/program_info.h"

#include <cstdio>
#include <string_view>

// STN_VERSION comes from the CMake project, the one place the release's version is set.
#ifndef STN_VERSION
#error "STN_VERSION must be defined by the build"
#endif

namespace {

constexpr const char* kLicenceLines =
    "Copyright (C) 2026 The Station Clock developers.\n"
    "License MIT: <https://opensource.org/license/mit>.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

}  // namespace

InfoRequest FindInfoRequest(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        // The whole argument must match, so "--help=all" is passed over, and "--version --help"
        // gives Version.
        if (argument == "--help") {
            return InfoRequest::Help;
        }
        if (argument == "--version") {
            return InfoRequest::Version;
        }
    }
    return InfoRequest::None;
}

void WriteVersion(const char* program_name) {
    // The licence text ends its own last line, so the format adds no line end after it.
    std::printf("%s %s\n%s", program_name, STN_VERSION, kLicenceLines);
}

bool AnswerInfoRequest(int argc, const char* const* argv, const ProgramInfo& program) {
    switch (FindInfoRequest(argc, argv)) {
        case InfoRequest::None:
            return false;
        case InfoRequest::Help:
            std::fputs(program.Usage, stdout);
            break;
        case InfoRequest::Version:
            WriteVersion(program.Name);
            break;
    }
    // Empties stdio's buffer now, so the answer appears even if the caller ends through _exit,
    // which skips that flush.
    std::fflush(stdout);
    return true;
}
