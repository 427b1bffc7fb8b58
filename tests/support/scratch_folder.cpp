/*
 * Makes a uniquely named folder under the system's temporary folder and removes it on destruction;
 * the working variant also enters it, and leaves before the base destructor deletes it.
 */
#include "tests/support/scratch_folder.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace test_support {

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "stn-test-XXXXXX").string();
    // Replaces the X's in place, so pattern then holds the real path.
    if (mkdtemp(pattern.data()) == nullptr) {
        // Every user needs its folder; carrying on would scatter files in the working folder.
        std::perror("scratch folder");
        std::abort();
    }
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ScratchWorkingFolder::ScratchWorkingFolder() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(Path());
}

ScratchWorkingFolder::~ScratchWorkingFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

}  // namespace test_support
