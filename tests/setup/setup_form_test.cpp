/*
 * Plays whole sessions of the setup form from queued keys and checks what they leave behind: the
 * bytes of CALLSIGN.CFG, the other names in the folder, the bell count and the screen. Most tests
 * go through RunSession, which queues the keys, initialises the console and runs the form to its
 * confirmed end. The death tests repeat those steps inside a child process, because a break key
 * ends the program instead of returning. The form works on the global Entries and saves into the
 * working folder, so the fixture renews both for each test.
 */
#include "setup/setup_form.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include "platform/console/console.h"
#include "platform/console/console_test_seam.h"
#include "setup/setup_entries.h"
#include "tests/setup/unexpected_exit_guard.h"
#include "tests/support/folder_files.h"
#include "tests/support/row_name.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::BellCount;
using platform::testing::CellAt;
using platform::testing::QueueKeys;
using test_support::FileBytesIfThere;
using test_support::WriteFileBytes;

// Differs from the file every session case expects, so a save that never happened cannot pass for
// a good one.
constexpr const char* kOldFile = "OLD1\r\nGeneral\r\nthe file before\r\n3\r\n";

// Runs each case in a folder of its own, which the form saves into, on the test console.
class SetupFormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setup_testing::GuardAgainstUnexpectedEnd();
        platform::testing::UseTestConsole(clock_);
        Entries = SetupEntries{};
    }
    void TearDown() override { platform::testing::StopTestConsole(); }

    // A missing file gives an empty optional, which compares unequal to any text, so the check
    // fails cleanly instead of throwing.
    std::optional<std::string> SavedFile() const {
        return FileBytesIfThere(folder_ / "CALLSIGN.CFG");
    }

    // Comparing the full set of names also exposes a temporary or backup file left beside the
    // saved one; the set makes the directory's order irrelevant.
    std::set<std::string> FolderEntries() const {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    // All keys are queued up front because RunSetupForm does not return until the entries are
    // confirmed. They go in ahead of InitConsole, so these tests rely on it keeping keys already
    // waiting.
    void RunSession(const std::string& keys) {
        QueueKeys(keys);
        InitConsole();
        RunSetupForm();
    }

    platform::FakeTimeSource clock_{platform::LocalReading{}};
    test_support::ScratchWorkingFolder scratch_;
    // Members are initialised in declaration order, so this has to stay below scratch_, whose path
    // it copies.
    fs::path folder_ = scratch_.Path();
};

// File holds the exact bytes expected: callsign, class, comment and hours, each ended by CR LF,
// with an empty line for no class.
struct SessionCase {
    const char* Name;
    std::string Keys;
    std::string File;
    int Bells;
};

// In RefusedEntriesAskAgain the ten bells are two callsigns (ab, blanks), two classes (x, 7), one
// comment (abc) and five hours (13, -13, 1x, -, --); $C is then accepted and saved as typed.
// RefusedAnswersAskAgain rings for an empty answer, blanks and x, but the \x03 before y is
// ignored: at the question it does not leave the form as it does in a field. In the last row the
// second pass leaves the class empty, which shows that General from the first pass is not kept.
const SessionCase kSessionCases[] = {
    {"EveryField", "q1abc\rg\rPortable station\r-5\ry\r",
     "Q1ABC\r\nGeneral\r\nPortable station\r\n-5\r\n", 0},
    {"NoClassAndEmptyHours", "   ab1\r \r  Mixed Case  \r\r yes\r",
     "AB1\r\n\r\nMixed Case\r\n0\r\n", 0},
    {"HoursKeptAsTyped", "k1x\rn\rHome QTH\r+12\rY\r", "K1X\r\nNovice\r\nHome QTH\r\n+12\r\n", 0},
    {"HoursWithLeadingZero", "k2x\rT\rHome QTH\r05\ry\r", "K2X\r\nTechnician\r\nHome QTH\r\n05\r\n",
     0},
    {"HoursAtTheLowerEnd", "k3x\ra\rHome QTH\r-12\ry\r", "K3X\r\nAdvanced\r\nHome QTH\r\n-12\r\n",
     0},
    {"RefusedEntriesAskAgain", "ab\r   \rq1abc\rx\r7\re\rabc\rabcd\r13\r-13\r1x\r-\r--\r$C\ry\r",
     "Q1ABC\r\nAmateur Extra\r\nabcd\r\n$C\r\n", 10},
    {"RefusedAnswersAskAgain", "q1abc\rg\rabcd\r1\r\r   \rx\r\x03y\r",
     "Q1ABC\r\nGeneral\r\nabcd\r\n1\r\n", 3},
    {"AnyWordStartingWithNStartsAgain",
     "w1aaa\rg\rfirst pass\r1\rnonsense\rw2bbb\r\rsecond pass\r2\rYES\r",
     "W2BBB\r\n\r\nsecond pass\r\n2\r\n", 0},
};

using test_support::PrintTo;

class SessionTest : public SetupFormTest, public ::testing::WithParamInterface<SessionCase> {};

TEST_P(SessionTest, WritesTheConfirmedEntries) {
    WriteFileBytes(folder_ / "CALLSIGN.CFG", kOldFile);
    RunSession(GetParam().Keys);
    EXPECT_EQ(SavedFile(), GetParam().File);
    EXPECT_EQ(BellCount(), GetParam().Bells);
    EXPECT_EQ(FolderEntries(), std::set<std::string>{"CALLSIGN.CFG"});
}

INSTANTIATE_TEST_SUITE_P(RunSetupForm, SessionTest, ::testing::ValuesIn(kSessionCases), RowName());

// Column and Row count from 1, and one attribute applies to the whole span, with the background in
// the high four bits: 0x70 is black on light grey.
struct ScreenSpan {
    int Column;
    int Row;
    std::uint8_t Attribute;
    std::string Text;
};

TEST_F(SetupFormTest, ScreenFollowsTheLayout) {
    // The form writes 20 blanks after a value in the value's own colour, so they are part of the
    // spans and their attributes are checked too.
    const std::string trailer(20, ' ');
    const ScreenSpan spans[] = {
        {30, 2, 0x70, " CALLSIGN DATA SETUP "},
        {10, 6, 15, "ENTER YOUR CALLSIGN      : "},
        {37, 6, 14, "Q1ABC" + trailer},
        {1, 8, 12, "               Novice"},
        {1, 9, 12, "               Technician"},
        {1, 10, 12, "               General"},
        {1, 11, 12, "               Advanced"},
        {1, 12, 12, "               Extra"},
        {1, 13, 13, "         or leave blank for no class"},
        {10, 14, 15, "ENTER YOUR CLASS (NTGAE) : "},
        {37, 14, 14, "General" + trailer},
        {10, 16, 15, "ENTER A COMMENT          : "},
        {37, 16, 14, "Portable station" + trailer},
        {10, 18, 15, "HOURS TO UTC/ZULU        : "},
        {37, 18, 14, "-5 hours to UTC time  "},
        {20, 21, 11, "  IS THIS OK (Y/N) ? : "},
        {43, 21, 15, "Yes" + trailer},
        {35, 24, 14, "CREATING FILE.."},
    };
    RunSession("q1abc\rg\rPortable station\r-5\ry\r");

    // One extra row and column let the 1-based screen coordinates serve as indexes; index 0 stays
    // unused.
    bool written[kScreenRows + 1][kScreenColumns + 1] = {};
    for (const ScreenSpan& span : spans) {
        for (std::size_t i = 0; i < span.Text.size(); ++i) {
            int column = span.Column + static_cast<int>(i);
            SCOPED_TRACE(::testing::Message() << "column " << column << " row " << span.Row);
            platform::testing::Cell cell = CellAt(column, span.Row);
            EXPECT_EQ(cell.Character, static_cast<std::uint8_t>(span.Text[i]));
            EXPECT_EQ(cell.Attribute, span.Attribute);
            written[span.Row][column] = true;
        }
    }
    // Cells outside the spans must be blank, which catches stray output such as the typed y\r left
    // below "Yes". Only their character is compared, not their colour.
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            if (!written[row][column]) {
                EXPECT_EQ(CellAt(column, row).Character, ' ')
                    << "column " << column << " row " << row;
            }
        }
    }
}

// The 39 characters and 20 blanks make 59 cells. From column 37, 44 of them fit on row 16, and the
// other 15 blanks land on row 17, leaving the prompt on row 18 whole.
TEST_F(SetupFormTest, NoClassIsShownAndFieldsWrapPastTheRowEnd) {
    const std::string comment = "A comment of exactly thirty-nine chars.";
    RunSession("q1abc\r\r" + comment + "\r\ry\r");
    EXPECT_EQ(platform::testing::RowText(14).substr(36, 36),
              "NO CLASS ENTERED" + std::string(20, ' '));
    // The comment and its 20 blanks run from column 37 past column 80 onto the next row.
    EXPECT_EQ(platform::testing::RowText(16).substr(36),
              (comment + std::string(20, ' ')).substr(0, 44));
    EXPECT_EQ(platform::testing::RowText(17).substr(0, 15), std::string(15, ' '));
    EXPECT_EQ(platform::testing::RowText(18).substr(9, 27), "HOURS TO UTC/ZULU        : ");
}

TEST_F(SetupFormTest, EndStepLeavesAnEmptyWhiteOnBlackScreen) {
    RunSession("q1abc\rg\rPortable station\r-5\ry\r");
    EndSetup();
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            platform::testing::Cell cell = CellAt(column, row);
            // ASSERT stops at the first wrong cell; EXPECT could report a failure for every cell
            // of the screen.
            ASSERT_EQ(cell.Character, ' ') << "column " << column << " row " << row;
            ASSERT_EQ(cell.Attribute, 15) << "column " << column << " row " << row;
        }
    }
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 1);
}

struct LeaveCase {
    const char* Name;
    std::string KeysBefore;
    bool CtrlBreak;  // Ctrl-Break instead of Ctrl-C
};

// KeysBefore decides where the break arrives: "q1abc\r" completes the callsign and leaves the form
// in the class field. AfterAnsweringNo ends with n, so its break comes at the callsign of the
// second pass.
const LeaveCase kLeaveCases[] = {
    {"InCallsign", "q1", false},
    {"InClass", "q1abc\r", false},
    {"InComment", "q1abc\rg\rabc", false},
    {"InHours", "q1abc\rg\rabcd\r", false},
    {"AfterAnsweringNo", "q1abc\rg\rabcd\r1\rn\r", false},
    {"CtrlBreakInClass", "q1abc\r", true},
};

class LeaveFormDeathTest : public SetupFormTest, public ::testing::WithParamInterface<LeaveCase> {};

// The form runs in the child process, but the folder on disk is shared: the old file is written
// before the child starts, and the parent can check afterwards that it is untouched. Changes the
// child makes to Entries or the console are not visible here.
TEST_P(LeaveFormDeathTest, EndsWithZeroAndKeepsTheOldFile) {
    WriteFileBytes(folder_ / "CALLSIGN.CFG", kOldFile);
    EXPECT_EXIT(
        {
            setup_testing::ExpectProgramEnd();
            QueueKeys(GetParam().KeysBefore);
            if (GetParam().CtrlBreak) {
                // Queued after KeysBefore, so the form handles those keys first and meets the
                // break in the intended field.
                platform::testing::QueueBreak();
            } else {
                QueueKeys("\x03");
            }
            InitConsole();
            RunSetupForm();
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(SavedFile(), kOldFile);
    EXPECT_EQ(FolderEntries(), std::set<std::string>{"CALLSIGN.CFG"});
}

INSTANTIATE_TEST_SUITE_P(RunSetupForm, LeaveFormDeathTest, ::testing::ValuesIn(kLeaveCases),
                         RowName());

}  // namespace
