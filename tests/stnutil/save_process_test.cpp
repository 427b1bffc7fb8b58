// Runs the save as an ordinary user, since the superuser may write where the user may not.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/account_cases.h"
#include "tests/row_name.h"
#include "tests/stnutil/folder_files.h"

namespace {

using test_accounts::Account;
using test_accounts::AccountCase;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

const char* const kStationFile = "CALLSIGN.CFG";
const char* const kOldBytes = "K0OLD\r\nNovice\r\nOld comment\r\n1\r\n";

struct ToolRun {
    int exit_code = -1;
    std::string output;
};

// Ends the child when it cannot get as far as running the tool, saying which step failed and
// why on the standard error, which the test's own output shows.
[[noreturn]] void StopChild(const char* step) {
    std::fprintf(stderr, "save tool child: %s: %s\n", step, std::strerror(errno));
    _exit(120);
}

// Runs the save tool in `folder`, as the row's account. A file size limit makes the disk take
// fewer bytes than are written, as a full disk does.
ToolRun RunSaveTool(const std::string& tool, const std::filesystem::path& folder, Account account,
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
        if (test_accounts::SwitchesUser(account) && !test_accounts::BecomeNobody()) {
            StopChild("switching to nobody");
        }
        if (chdir(folder.c_str()) != 0) {
            StopChild(folder.c_str());
        }
        if (file_size_limit) {
            const rlimit limit{*file_size_limit, *file_size_limit};
            if (signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                StopChild("limiting the file size");
            }
        }
        execl(tool.c_str(), tool.c_str(), "Q1ABC", "General", "Portable station", "-5",
              static_cast<char*>(nullptr));
        StopChild(tool.c_str());
    }
    close(output_pipe[1]);
    ToolRun run;
    run.output = stnutil_testing::ReadToEnd(output_pipe[0]);
    close(output_pipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The save runs in its own folder; when it runs as another user, a copy of the tool that user
// may run sits in a second folder.
class SaveProcessTest : public ::testing::TestWithParam<AccountCase> {
  protected:
    void SetUp() override {
        if (const std::string reason = test_accounts::SkipReason(RowAccount()); !reason.empty()) {
            GTEST_SKIP() << reason;
        }
        const char* bin_dir = std::getenv("STN_BIN_DIR");
        ASSERT_NE(bin_dir, nullptr) << "STN_BIN_DIR names the folder of the built programs";
        tool_ = std::filesystem::path(bin_dir) / "save_station_tool";
        folder_ = test_accounts::MakeFolderAllMayEnter("stnutil-save");
        ASSERT_FALSE(folder_.empty());
        if (test_accounts::SwitchesUser(RowAccount())) {
            tool_folder_ = test_accounts::MakeFolderAllMayEnter("stnutil-save-tool");
            ASSERT_FALSE(tool_folder_.empty());
            tool_ = test_accounts::CopyProgramInto(tool_, tool_folder_);
        }
    }
    void TearDown() override {
        if (!folder_.empty()) {
            chmod(folder_.c_str(), 0700);
            std::filesystem::remove_all(folder_);
        }
        if (!tool_folder_.empty()) {
            std::filesystem::remove_all(tool_folder_);
        }
    }

    static Account RowAccount() { return GetParam().Runs; }
    ToolRun RunTool(std::optional<rlim_t> file_size_limit = std::nullopt) const {
        return RunSaveTool(tool_.string(), folder_, RowAccount(), file_size_limit);
    }

    void WriteOldFile(mode_t mode) const {
        stnutil_testing::WriteFileBytes(folder_ / kStationFile, kOldBytes);
        ASSERT_EQ(chmod((folder_ / kStationFile).c_str(), mode), 0);
    }
    std::string StationBytes() const { return stnutil_testing::FileBytes(folder_ / kStationFile); }
    std::vector<std::string> FolderEntries() const {
        return stnutil_testing::FolderEntries(folder_);
    }

    std::filesystem::path tool_;
    std::filesystem::path folder_;
    std::filesystem::path tool_folder_;
};

TEST_P(SaveProcessTest, AFailedSaveKeepsTheOldFileAndLeavesNoOtherFile) {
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

        const ToolRun run = RunTool(row.file_size_limit);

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

TEST_P(SaveProcessTest, AWritableFolderGetsTheNewFileOwnedByTheUser) {
    ASSERT_EQ(chmod(folder_.c_str(), 0777), 0);

    const ToolRun run = RunTool();

    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(StationBytes(), "Q1ABC\r\nGeneral\r\nPortable station\r\n-5\r\n");
    EXPECT_THAT(FolderEntries(), ElementsAre(kStationFile));
    struct stat status {};
    ASSERT_EQ(stat((folder_ / kStationFile).c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, test_accounts::ProgramUser(RowAccount()));
}

INSTANTIATE_TEST_SUITE_P(Accounts, SaveProcessTest,
                         ::testing::ValuesIn(test_accounts::kAccountCases), RowName{});

}  // namespace
