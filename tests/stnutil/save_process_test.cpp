// Runs the save as an ordinary user, since the superuser may write where the user may not.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/folder_files.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

constexpr uid_t kNobodyUser = 65534;
constexpr gid_t kNobodyGroup = 65534;
const char* const kStationFile = "CALLSIGN.CFG";
const char* const kOldBytes = "K0OLD\r\nNovice\r\nOld comment\r\n1\r\n";

struct ToolRun {
    int exit_code = -1;
    std::string output;
};

// Runs the save tool in `folder`, as the unprivileged user when the tests run as the superuser.
// A file size limit makes the disk take fewer bytes than are written, as a full disk does.
ToolRun RunSaveTool(const std::string& tool, const std::filesystem::path& folder,
                    std::optional<rlim_t> file_size_limit = std::nullopt) {
    int output_pipe[2] = {-1, -1};
    if (pipe(output_pipe) != 0) {
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(output_pipe[1], STDOUT_FILENO);
        close(output_pipe[0]);
        close(output_pipe[1]);
        if (chdir(folder.c_str()) != 0) {
            _exit(120);
        }
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(kNobodyGroup) != 0 || setuid(kNobodyUser) != 0)) {
            _exit(121);
        }
        if (file_size_limit) {
            const rlimit limit{*file_size_limit, *file_size_limit};
            if (signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                _exit(123);
            }
        }
        execl(tool.c_str(), tool.c_str(), "Q1ABC", "General", "Portable station", "-5",
              static_cast<char*>(nullptr));
        _exit(122);
    }
    close(output_pipe[1]);
    ToolRun run;
    run.output = test_support::ReadToEnd(output_pipe[0]);
    close(output_pipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class SaveProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* bin_dir = std::getenv("STN_BIN_DIR");
        ASSERT_NE(bin_dir, nullptr) << "STN_BIN_DIR names the folder of the built programs";
        tool_ = std::string(bin_dir) + "/save_station_tool";
        char pattern[] = "/tmp/stnutil-save-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        if (folder_.empty()) {
            return;
        }
        chmod(folder_.c_str(), 0700);
        std::filesystem::remove_all(folder_);
    }

    void WriteOldFile(mode_t mode) const {
        test_support::WriteFileBytes(folder_ / kStationFile, kOldBytes);
        ASSERT_EQ(chmod((folder_ / kStationFile).c_str(), mode), 0);
    }
    std::string StationBytes() const { return test_support::FileBytes(folder_ / kStationFile); }
    std::vector<std::string> FolderEntries() const { return test_support::FolderEntries(folder_); }

    std::string tool_;
    std::filesystem::path folder_;
};

TEST_F(SaveProcessTest, AFailedSaveKeepsTheOldFileAndLeavesNoOtherFile) {
    struct Row {
        const char* name;
        std::optional<mode_t> old_file_mode;
        mode_t folder_mode;
        std::optional<rlim_t> file_size_limit;
        const char* output;
        int exit_code;
    };
    const char* const kAccessDeniedLine = "Runtime error 005 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r?\n";
    const Row rows[] = {
        {"read-only old file", 0444, 0555, std::nullopt, kAccessDeniedLine, 5},
        {"old file open to all in a closed folder", 0666, 0555, std::nullopt, kAccessDeniedLine, 5},
        {"no old file in a closed folder", std::nullopt, 0555, std::nullopt, kAccessDeniedLine, 5},
        {"disk full part-way", 0666, 0777, 10,
         "Runtime error 101 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r?\n", 101},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(chmod(folder_.c_str(), 0700), 0);
        std::filesystem::remove(folder_ / kStationFile);
        if (row.old_file_mode) {
            WriteOldFile(*row.old_file_mode);
        }
        ASSERT_EQ(chmod(folder_.c_str(), row.folder_mode), 0);

        const ToolRun run = RunSaveTool(tool_, folder_, row.file_size_limit);

        EXPECT_EQ(run.exit_code, row.exit_code);
        EXPECT_THAT(run.output, MatchesRegex(row.output));
        if (row.old_file_mode) {
            EXPECT_EQ(StationBytes(), kOldBytes);
            EXPECT_THAT(FolderEntries(), ElementsAre(kStationFile));
        } else {
            EXPECT_THAT(FolderEntries(), IsEmpty());
        }
    }
}

TEST_F(SaveProcessTest, AWritableFolderGetsTheNewFileOwnedByTheUser) {
    ASSERT_EQ(chmod(folder_.c_str(), 0777), 0);

    const ToolRun run = RunSaveTool(tool_, folder_);

    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(StationBytes(), "Q1ABC\r\nGeneral\r\nPortable station\r\n-5\r\n");
    EXPECT_THAT(FolderEntries(), ElementsAre(kStationFile));
    struct stat status {};
    ASSERT_EQ(stat((folder_ / kStationFile).c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, geteuid() == 0 ? kNobodyUser : geteuid());
}

}  // namespace
