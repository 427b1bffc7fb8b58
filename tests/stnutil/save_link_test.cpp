// Runs the save in a folder where CALLSIGN.CFG is a link that the save must not follow: one in a
// sticky folder open to all that another user planted, and one into a folder the user may not
// write.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/stnutil/save_tool_run.h"
#include "tests/support/account_cases.h"
#include "tests/support/folder_files.h"
#include "tests/support/row_name.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;

const char* const kStationFile = "CALLSIGN.CFG";
const char* const kPreciousBytes = "root's own file\n";
const char* const kNewBytes = "Q1ABC\r\nGeneral\r\nPortable station\r\n-5\r\n";
const char* const kAccessDeniedLine = "Runtime error 005 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r?\n";

class SaveLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* bin_dir = std::getenv("STN_BIN_DIR");
        ASSERT_NE(bin_dir, nullptr) << "STN_BIN_DIR names the folder of the built programs";
        tool_ = fs::path(bin_dir) / "save_station_tool";
        // Another user must reach the folders inside, as in /tmp.
        scratch_ = test_accounts::MakeFolderAllMayEnter("stnutil-link");
        ASSERT_FALSE(scratch_.empty());
        precious_ = scratch_ / "precious.txt";
        test_support::WriteFileBytes(precious_, kPreciousBytes);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(scratch_ / "closed", fs::perms::owner_all, ignored);
        fs::remove_all(scratch_);
    }

    fs::path tool_;
    fs::path scratch_;
    fs::path precious_;
};

// The kernel follows such a link only for its owner or the folder's owner; the superuser, who may
// write anywhere, must not be led by it to overwrite a file of its own.
TEST_F(SaveLinkTest, AStrangersLinkInAStickyFolderIsNotFollowed) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs the superuser, to give the link to another user";
    }
    const fs::path shared = scratch_ / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    struct Row {
        const char* name;
        uid_t link_owner;
        const char* output;
        int exit_code;
        const char* precious_after;
    };
    const Row rows[] = {
        {"another user's link", test_accounts::kNobodyUser, kAccessDeniedLine, 5, kPreciousBytes},
        {"the user's own link", 0, "", 0, kNewBytes},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test_support::WriteFileBytes(precious_, kPreciousBytes);
        fs::remove(shared / kStationFile);
        fs::create_symlink(precious_, shared / kStationFile);
        ASSERT_EQ(lchown((shared / kStationFile).c_str(), row.link_owner, row.link_owner), 0);

        // As the test's own account, the superuser: the account that switches to no other.
        const test_support::ProgramRun run =
            save_tool::RunSaveTool(tool_, shared, test_accounts::Account::kOrdinaryUser);

        EXPECT_EQ(run.ExitCode, row.exit_code);
        EXPECT_THAT(run.Output, MatchesRegex(row.output));
        EXPECT_EQ(test_support::FileBytes(precious_), row.precious_after);
        EXPECT_TRUE(fs::is_symlink(shared / kStationFile));
        EXPECT_THAT(test_support::FolderEntries(shared), ElementsAre(kStationFile));
    }
}

class SaveLinkAccountTest : public SaveLinkTest,
                            public ::testing::WithParamInterface<test_accounts::AccountCase> {};

TEST_P(SaveLinkAccountTest, ALinkIntoAFolderTheUserMayNotWriteIsRefused) {
    const test_accounts::Account account = GetParam().Runs;
    if (const std::string reason = test_accounts::SkipReason(account); !reason.empty()) {
        GTEST_SKIP() << reason;
    }
    if (test_accounts::SwitchesUser(account)) {
        // The build tree may be in a folder only its owner may enter.
        tool_ = test_accounts::CopyProgramInto(tool_, scratch_);
    }
    const fs::path closed = scratch_ / "closed";
    const fs::path station = scratch_ / "station";
    fs::create_directory(closed);
    fs::create_directory(station);
    ASSERT_EQ(chmod(station.c_str(), 0777), 0);
    test_support::WriteFileBytes(closed / "station.txt", kPreciousBytes);
    ASSERT_EQ(chmod((closed / "station.txt").c_str(), 0666), 0);
    ASSERT_EQ(chmod(closed.c_str(), 0555), 0);
    fs::create_symlink(closed / "station.txt", station / kStationFile);

    const test_support::ProgramRun run = save_tool::RunSaveTool(tool_, station, account);

    EXPECT_EQ(run.ExitCode, 5);
    EXPECT_THAT(run.Output, MatchesRegex(kAccessDeniedLine));
    EXPECT_EQ(test_support::FileBytes(closed / "station.txt"), kPreciousBytes);
    EXPECT_THAT(test_support::FolderEntries(closed), ElementsAre("station.txt"));
    EXPECT_TRUE(fs::is_symlink(station / kStationFile));
}

INSTANTIATE_TEST_SUITE_P(Accounts, SaveLinkAccountTest,
                         ::testing::ValuesIn(test_accounts::kAccountCases), RowName{});

}  // namespace
