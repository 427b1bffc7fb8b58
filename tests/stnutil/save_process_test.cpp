// Runs the save as an ordinary user, since the superuser may write where the user may not.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/stnutil/save_tool_run.h"
#include "tests/support/account_cases.h"
#include "tests/support/folder_files.h"
#include "tests/support/program_run.h"
#include "tests/support/row_name.h"

namespace {

using test_accounts::Account;
using test_accounts::AccountCase;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

const char* const kStationFile = "CALLSIGN.CFG";
// Differs from the saved data in every line, so a kept file cannot be mistaken for a new one.
const char* const kOldBytes = "K0OLD\r\nNovice\r\nOld comment\r\n1\r\n";

// The save runs in its own folder; when it runs as another user, a copy of the tool that user
// may run sits in a second folder.
class SaveProcessTest : public ::testing::TestWithParam<AccountCase> {
  protected:
    void SetUp() override {
        // A skip here leaves before any folder is made, but TearDown still runs, which is why it
        // checks both paths for being empty.
        if (const std::string reason = test_accounts::SkipReason(RowAccount()); !reason.empty()) {
            GTEST_SKIP() << reason;
        }
        const char* bin_dir = std::getenv("STN_BIN_DIR");
        ASSERT_NE(bin_dir, nullptr) << "STN_BIN_DIR names the folder of the built programs";
        tool_ = std::filesystem::path(bin_dir) / "save_station_tool";
        folder_ = test_accounts::MakeFolderAllMayEnter("stnutil-save");
        ASSERT_FALSE(folder_.empty());
        if (test_accounts::SwitchesUser(RowAccount())) {
            // The copy stays out of the save's own folder, whose entries the tests compare with an
            // exact list.
            tool_folder_ = test_accounts::MakeFolderAllMayEnter("stnutil-save-tool");
            ASSERT_FALSE(tool_folder_.empty());
            tool_ = test_accounts::CopyProgramInto(tool_, tool_folder_);
        }
    }
    void TearDown() override {
        if (!folder_.empty()) {
            // A test may leave the folder at 0555, where an ordinary owner cannot delete entries;
            // the mode is opened again before the removal.
            chmod(folder_.c_str(), 0700);
            std::filesystem::remove_all(folder_);
        }
        if (!tool_folder_.empty()) {
            std::filesystem::remove_all(tool_folder_);
        }
    }

    static Account RowAccount() { return GetParam().Runs; }
    test_support::ProgramRun RunTool(std::optional<rlim_t> file_size_limit = std::nullopt) const {
        return save_tool::RunSaveTool(tool_, folder_, RowAccount(), file_size_limit);
    }

    void WriteOldFile(mode_t mode) const {
        test_support::WriteFileBytes(folder_ / kStationFile, kOldBytes);
        // The mode is set explicitly because the one a new file gets depends on the umask. The
        // folder must still be writable when this is called.
        ASSERT_EQ(chmod((folder_ / kStationFile).c_str(), mode), 0);
    }
    std::string StationBytes() const { return test_support::FileBytes(folder_ / kStationFile); }
    std::vector<std::string> FolderEntries() const { return test_support::FolderEntries(folder_); }

    std::filesystem::path tool_;
    std::filesystem::path folder_;
    std::filesystem::path tool_folder_;
};

TEST_P(SaveProcessTest, AFailedSaveKeepsTheOldFileAndLeavesNoOtherFile) {
    struct Row {
        const char* name;
        // Without a value there is no old file, and the folder must then be empty after the failed
        // save.
        std::optional<mode_t> old_file_mode;
        mode_t folder_mode;
        std::optional<rlim_t> file_size_limit;
        const char* output;
        int exit_code;
    };
    const char* const kAccessDeniedLine = "Runtime error 005 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r?\n";
    // In the second row the old file itself may be written by all, yet the save must fail because
    // the folder is closed. The last row opens the folder but limits files to 10 bytes: the new
    // data takes 38, and its first line only 7, so writing breaks off in the second line.
    const Row rows[] = {
        {"read-only old file", 0444, 0555, std::nullopt, kAccessDeniedLine, 5},
        {"old file open to all in a closed folder", 0666, 0555, std::nullopt, kAccessDeniedLine, 5},
        {"no old file in a closed folder", std::nullopt, 0555, std::nullopt, kAccessDeniedLine, 5},
        {"disk full part-way", 0666, 0777, 10,
         "Runtime error 101 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r?\n", 101},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The order matters: the row before may have closed the folder, so it is opened first, the
        // old file is then replaced, and the row's own mode comes last, since 0555 would block the
        // preparation too.
        ASSERT_EQ(chmod(folder_.c_str(), 0700), 0);
        std::filesystem::remove(folder_ / kStationFile);
        if (row.old_file_mode) {
            WriteOldFile(*row.old_file_mode);
        }
        ASSERT_EQ(chmod(folder_.c_str(), row.folder_mode), 0);

        const test_support::ProgramRun run = RunTool(row.file_size_limit);

        EXPECT_EQ(run.ExitCode, row.exit_code);
        EXPECT_THAT(run.Output, MatchesRegex(row.output));
        if (row.old_file_mode) {
            EXPECT_EQ(StationBytes(), kOldBytes);
            // The exact list also catches a partly written file left under another name.
            EXPECT_THAT(FolderEntries(), ElementsAre(kStationFile));
        } else {
            EXPECT_THAT(FolderEntries(), IsEmpty());
        }
    }
}

TEST_P(SaveProcessTest, AWritableFolderGetsTheNewFileOwnedByTheUser) {
    // The tool may run as a user who does not own the folder, so everyone needs the right to
    // create files in it.
    ASSERT_EQ(chmod(folder_.c_str(), 0777), 0);

    const test_support::ProgramRun run = RunTool();

    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Output, "");
    EXPECT_EQ(StationBytes(), "Q1ABC\r\nGeneral\r\nPortable station\r\n-5\r\n");
    EXPECT_THAT(FolderEntries(), ElementsAre(kStationFile));
    struct stat status {};
    ASSERT_EQ(stat((folder_ / kStationFile).c_str(), &status), 0);
    // The owner must be the account the tool ran as, which can differ from the one running the
    // test.
    EXPECT_EQ(status.st_uid, test_accounts::ProgramUser(RowAccount()));
}

// Runs both tests once for each account case; cases that cannot run here are skipped in SetUp.
INSTANTIATE_TEST_SUITE_P(Accounts, SaveProcessTest,
                         ::testing::ValuesIn(test_accounts::kAccountCases), RowName{});

}  // namespace
