/*
 * Checks loading and saving of CALLSIGN.CFG against real files, byte by byte and by exit code. The
 * fixture makes a fresh scratch folder the current one and installs a test console before each
 * test, so the relative file name lands in that folder. Plain files are covered by tables of rows
 * that run in a loop within one test. Links, pipes, devices and sockets are covered by a
 * parameterised fixture that first builds the odd entry and then runs a load or a save on it.
 * Calls expected to end the program run in a child process, after which the parent can still
 * inspect the folder.
 */
#include "lib/stnutil/station_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "lib/stnutil/runtime_error.h"
#include "platform/console/console_test_seam.h"
#include "tests/support/folder_files.h"
#include "tests/support/row_name.h"
#include "tests/support/scratch_folder.h"

namespace {

using ::testing::ElementsAre;

// Each test runs in a fresh folder of its own, as the programs use the current folder.
class StationFileTest : public ::testing::Test {
  protected:
    void SetUp() override { platform::testing::UseTestConsole(clock_); }
    // A test may leave the file read-only, so the owner's write permission is added back. The
    // error code overload is used because the file may not exist, and a throw here would fail a
    // test that had passed.
    void TearDown() override {
        platform::testing::StopTestConsole();
        std::filesystem::permissions(directory_ / kStationFileName,
                                     std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, ignored_error_);
    }

    static void WriteStationBytes(const std::string& bytes) {
        test_support::WriteFileBytes(kStationFileName, bytes);
    }
    static std::string StationBytes() { return test_support::FileBytes(kStationFileName); }
    std::vector<std::string> FolderEntries() const {
        return test_support::FolderEntries(directory_);
    }

    // The order of these members matters: `scratch_` must be constructed before `directory_` asks
    // it for its path. `clock_` is a member because the test console is given it in SetUp, and so
    // it outlives the StopTestConsole call in TearDown.
    test_support::ScratchWorkingFolder scratch_;
    std::filesystem::path directory_ = scratch_.Path();
    std::error_code ignored_error_;
    platform::FakeTimeSource clock_{platform::LocalReading{}};
};

using StationFileLoadTest = StationFileTest;

TEST_F(StationFileLoadTest, ReadsLinesByTheLineAndEndRules) {
    struct Row {
        const char* name;
        std::string bytes;
        // The expected callsign is trimmed, put in upper case and cut to 6 characters: "q9xyzuvw"
        // gives "Q9XYZU". Class and comment are trimmed but keep their case.
        std::string callsign;
        std::string license_class;
        std::string comment;
        // The fourth line counts as a number only if the whole trimmed text is one and it is
        // shorter than 4 characters: "999" gives 999, but "1234" and "12x" give 0. Blanks do not
        // count towards the length, as "  -7  " still gives -7.
        std::int16_t hours_to_utc;
    };
    // Longer than the 39 characters kept of a line. The rest must be dropped up to the line end,
    // not carried into the next line, so the hours after it still read as 7.
    const std::string overlong(50, 'c');
    // CR LF is one line end, while LF CR is two: "Q1ABC\n\rX\n" has an empty second line and X as
    // its third. Byte 26 ends the text, so the part of the line before it counts and the later
    // lines are empty. The literals are split after \x1a because a hexadecimal escape would take
    // the "e" of "eral" as another digit. The row with code 0 passes its lengths, since a string
    // built from a plain literal stops at the first zero.
    const Row rows[] = {
        {"four lines", "Q1ABC\r\nGeneral\r\nPortable station\r\n-5\r\n", "Q1ABC", "General",
         "Portable station", -5},
        {"empty file", "", "", "", "", 0},
        {"three lines", "Q1ABC\r\nGeneral\r\nPortable\r\n", "Q1ABC", "General", "Portable", 0},
        {"empty fourth line", "Q1ABC\r\n\r\nPortable\r\n\r\n", "Q1ABC", "", "Portable", 0},
        {"fourth line of 4 characters", "A\r\nB\r\nC\r\n1234\r\n", "A", "B", "C", 0},
        {"fourth line not a number", "A\r\nB\r\nC\r\n-10.5\r\n", "A", "B", "C", 0},
        {"blanks around the hours", "A\r\nB\r\nC\r\n  -7  \r\n", "A", "B", "C", -7},
        {"plus sign", "A\r\nB\r\nC\r\n+3\r\n", "A", "B", "C", 3},
        {"leading zero", "A\r\nB\r\nC\r\n05\r\n", "A", "B", "C", 5},
        {"hexadecimal", "A\r\nB\r\nC\r\n$C\r\n", "A", "B", "C", 12},
        {"no range check", "A\r\nB\r\nC\r\n999\r\n", "A", "B", "C", 999},
        {"trailing letter", "A\r\nB\r\nC\r\n12x\r\n", "A", "B", "C", 0},
        {"lone minus", "A\r\nB\r\nC\r\n-\r\n", "A", "B", "C", 0},
        {"decimal point", "A\r\nB\r\nC\r\n5.0\r\n", "A", "B", "C", 0},
        {"no line end at the end", "A\r\nB\r\nC\r\n-5", "A", "B", "C", -5},
        {"callsign cut to 6", "q9xyzuvw\r\n", "Q9XYZU", "", "", 0},
        {"callsign with blanks around", "  q1abc  \r\n", "Q1ABC", "", "", 0},
        {"class and comment keep their case", "x\r\n  gEnEral \r\n a b \r\n", "X", "gEnEral", "a b",
         0},
        {"a line of blanks", "     \r\n     \r\n     \r\n     \r\n", "", "", "", 0},
        {"overlong line keeps 39", "A\r\nB\r\n" + overlong + "\r\n7\r\n", "A", "B",
         "ccccccccccccccccccccccccccccccccccccccc", 7},
        {"line far beyond the read buffer", std::string(10000, 'w') + "\r\nGeneral\r\nC\r\n1\r\n",
         "WWWWWW", "General", "C", 1},
        {"nothing is read past 64 KiB", std::string(65536, 'w') + "\r\nGeneral\r\nC\r\n1\r\n",
         "WWWWWW", "", "", 0},
        {"line feeds alone", "q1\nGeneral\nxx\n-5\n", "Q1", "General", "xx", -5},
        {"carriage returns alone", "Q1ABC\rGeneral\rPortable\r-5\r", "Q1ABC", "General", "Portable",
         -5},
        {"mixed line ends", "Q1ABC\nGeneral\r\nPortable\r-5\n", "Q1ABC", "General", "Portable", -5},
        {"a line feed after CR LF is an empty line", "Q1ABC\r\n\nX\r\n", "Q1ABC", "", "X", 0},
        {"LF CR is two line ends", "Q1ABC\n\rX\n", "Q1ABC", "", "X", 0},
        {"overlong line ended by a line feed", "A\n" + overlong + "\nPortable\n7\n", "A",
         "ccccccccccccccccccccccccccccccccccccccc", "Portable", 7},
        {"line feeds alone after byte 26", std::string("Q1ABC\nGen\x1a") + "eral\nPortable\n-5\n",
         "Q1ABC", "Gen", "", 0},
        {"byte 26 inside line 2", std::string("Q1ABC\r\nGen\x1a") + "eral\r\nPortable\r\n-5\r\n",
         "Q1ABC", "Gen", "", 0},
        {"byte 26 before line 4", std::string("Q1ABC\r\nGeneral\r\nPortable\r\n\x1a") + "-5\r\n",
         "Q1ABC", "General", "Portable", 0},
        {"code 0 is an ordinary character", std::string("a\0b\r\n", 5), std::string("A\0B", 3), "",
         "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteStationBytes(row.bytes);
        StationRecord record;
        // A value no row expects, so the rows that expect 0 prove that the load sets the hours
        // even when the fourth line is missing or invalid.
        record.HoursToUTC = 99;
        LoadStationFile(record);
        EXPECT_EQ(record.Callsign.View(), row.callsign);
        EXPECT_EQ(record.LicenseClass.View(), row.license_class);
        EXPECT_EQ(record.Comment.View(), row.comment);
        EXPECT_EQ(record.HoursToUTC, row.hours_to_utc);
    }
}

// A folder of that name exists but cannot be read as a file, which must end in exit code 5 and not
// pass for an empty station.
TEST_F(StationFileLoadTest, AFileThatCannotBeReadStopsTheProgram) {
    std::filesystem::create_directory(kStationFileName);
    StationRecord record;
    EXPECT_EXIT(LoadStationFile(record), ::testing::ExitedWithCode(5), "");
}

using StationFileSaveTest = StationFileTest;

TEST_F(StationFileSaveTest, WritesTheFourTextsExactlyAsPassed) {
    struct Row {
        const char* name;
        Text callsign;
        Text license_class;
        Text comment;
        // The hours are passed as text and written unchecked, so "$c" reaches the file as it
        // stands.
        Text hours_text;
        std::string bytes;
    };
    // Each row saves over the file of the row before. "all empty" writes 8 bytes over 20, so a
    // save that left the old tail in place would fail here. In the last row the comment is itself
    // a CR, which gives CR CR LF in the file.
    const Row rows[] = {
        {"empty class", "Q1ABC", "", "Portable station", "0",
         "Q1ABC\r\n\r\nPortable station\r\n0\r\n"},
        {"no cleaning", " q1abc ", "x", "  ", "$c", " q1abc \r\nx\r\n  \r\n$c\r\n"},
        {"all empty", "", "", "", "", "\r\n\r\n\r\n\r\n"},
        {"every code", std::string(255, '\xff'), Text(std::string(1, '\0')), "\r", "\x1a",
         std::string(255, '\xff') + "\r\n" + std::string(1, '\0') + "\r\n\r\r\n\x1a\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SaveStationFile(row.callsign, row.license_class, row.comment, row.hours_text);
        EXPECT_EQ(StationBytes(), row.bytes);
    }
}

TEST_F(StationFileSaveTest, WritesTheExampleFileByteForByte) {
    const char* source_dir = std::getenv("STN_SOURCE_DIR");
    ASSERT_NE(source_dir, nullptr) << "STN_SOURCE_DIR names the source tree";
    const std::filesystem::path example =
        std::filesystem::path(source_dir) / "docs/example/CALLSIGN.CFG";
    const std::string expected = test_support::FileBytes(example);
    // The four texts take 5 + 7 + 16 + 2 = 30 bytes and their CR LF ends 8 more. A source tree
    // whose line ends were turned into bare LF would give 34, and this stops the test with that
    // cause in view.
    ASSERT_EQ(expected.size(), 38u);

    SaveStationFile("Q1ABC", "General", "Portable station", "-5");

    EXPECT_EQ(StationBytes(), expected);
}

TEST_F(StationFileSaveTest, KeepsTheOldFilesModeAndGivesANewFileTheUsualOne) {
    struct Row {
        const char* name;
        std::optional<mode_t> old_mode;
        mode_t umask_bits;
        mode_t new_mode;
    };
    // The masks are chosen so that the old mode and the usual one differ. A new file gets 0666
    // without the mask bits: 0644 under 022 and 0600 under 077. An old file of mode 0640 saved
    // under 077 must stay 0640, not become 0600.
    const Row rows[] = {
        {"private old file", 0600, 022, 0600},
        {"group-readable old file", 0640, 077, 0640},
        {"no old file", std::nullopt, 022, 0644},
        {"no old file, private umask", std::nullopt, 077, 0600},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(kStationFileName);
        if (row.old_mode) {
            // Far longer than the 38 bytes saved, so any old bytes left behind would show in the
            // comparison.
            WriteStationBytes(std::string(500, 'o'));
            ASSERT_EQ(chmod(kStationFileName, *row.old_mode), 0);
        }
        // The mask belongs to the whole process, so it is set after the old file is prepared and
        // put back right after the save, before any check can leave the loop.
        const mode_t previous_mask = umask(row.umask_bits);

        SaveStationFile("Q1ABC", "General", "Portable station", "-5");
        umask(previous_mask);

        EXPECT_EQ(StationBytes(), "Q1ABC\r\nGeneral\r\nPortable station\r\n-5\r\n");
        struct stat status {};
        // lstat looks at the entry itself, so a link left in place of the file would not pass as a
        // regular file.
        ASSERT_EQ(lstat(kStationFileName, &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode));
        EXPECT_EQ(status.st_mode & 07777, row.new_mode);
        EXPECT_THAT(FolderEntries(), ElementsAre(kStationFileName));
    }
}

// Station files that are not plain files in the folder: links, pipes, devices, sockets.
struct OddStationFile {
    const char* Name;
    // Makes CALLSIGN.CFG in the current folder; `target` is a folder beside it for link targets.
    void (*Make)(const std::filesystem::path& target);
    // Any other value is the exit code that the call must end the program with; the same holds for
    // the save below.
    int LoadExitCode;  // 0: loads the old text
    int SaveExitCode;  // 0: the save goes through the link to its target
};

const char* const kOldStation = "K0OLD\r\nNovice\r\nOld comment\r\n1\r\n";
const char* const kNewStation = "Q1ABC\r\nGeneral\r\nPortable station\r\n-5\r\n";

// The entry made by bind stays in the folder after the descriptor is closed. Closing comes before
// the check so that a failed bind does not leak the descriptor.
void MakeSocket(const std::filesystem::path& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copying one byte less than the array holds keeps the final zero that the initialisation put
    // there.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    close(fd);
    ASSERT_EQ(bound, 0);
}

const OddStationFile kOddStationFiles[] = {
    {"LinkToAWritableFile",
     [](const std::filesystem::path& target) {
         test_support::WriteFileBytes(target / "station.txt", kOldStation);
         std::filesystem::create_symlink(target / "station.txt", kStationFileName);
     },
     0, 0},
    {"RelativeLinkThroughTwoLinks",
     [](const std::filesystem::path& target) {
         test_support::WriteFileBytes(target / "station.txt", kOldStation);
         // A relative link is resolved from the folder that holds it, so this one means
         // target/station.txt. The chain runs from CALLSIGN.CFG to target/middle to
         // target/station.txt, and resolving the second step from the current folder would miss
         // the file.
         std::filesystem::create_symlink("station.txt", target / "middle");
         std::filesystem::create_symlink(target.filename() / "middle", kStationFileName);
     },
     0, 0},
    {"LinkToAReadOnlyFile",
     [](const std::filesystem::path& target) {
         test_support::WriteFileBytes(target / "station.txt", kOldStation);
         // Reading is still allowed, so the load succeeds while the save must be refused with 5.
         chmod((target / "station.txt").c_str(), 0444);
         std::filesystem::create_symlink(target / "station.txt", kStationFileName);
     },
     0, 5},
    {"DanglingLink",
     [](const std::filesystem::path& target) {
         // Nothing is created at the far end, so load and save both end with 2, unlike the 5 for
         // entries of the wrong kind.
         std::filesystem::create_symlink(target / "missing.txt", kStationFileName);
     },
     2, 2},
    {"NamedPipe",
     [](const std::filesystem::path&) { ASSERT_EQ(mkfifo(kStationFileName, 0644), 0); }, 5, 5},
    {"LinkToADeviceWithoutEnd",
     [](const std::filesystem::path&) {
         std::filesystem::create_symlink("/dev/zero", kStationFileName);
     },
     5, 5},
    {"Socket", [](const std::filesystem::path&) { MakeSocket(kStationFileName); }, 5, 5},
};

using test_support::PrintTo;

// Builds the row's odd entry before each test, with `target_` as a real folder beside it, and
// records the entry's kind for comparison after a save.
class OddStationFileTest : public StationFileTest,
                           public ::testing::WithParamInterface<OddStationFile> {
  protected:
    void SetUp() override {
        StationFileTest::SetUp();
        target_ = directory_ / "target";
        std::filesystem::create_directory(target_);
        GetParam().Make(target_);
        // A failed ASSERT inside Make returns only from the function it stands in, so SetUp has to
        // ask for it before going on.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(lstat(kStationFileName, &before_), 0);
    }
    void TearDown() override {
        // Undoes the read-only mode of one row. The result is ignored because several rows have no
        // such file.
        chmod((target_ / "station.txt").c_str(), 0600);
        StationFileTest::TearDown();
    }

    struct stat before_ {};
    std::filesystem::path target_;
};

// A pipe or a device would block the load or feed it without end: it stops at once instead.
TEST_P(OddStationFileTest, LoadReadsOnlyAPlainFile) {
    StationRecord record;
    if (GetParam().LoadExitCode != 0) {
        EXPECT_EXIT(LoadStationFile(record), ::testing::ExitedWithCode(GetParam().LoadExitCode),
                    "");
        // The load ran in the child process, so the record here was never filled and there is
        // nothing more to compare.
        return;
    }
    LoadStationFile(record);
    EXPECT_EQ(record.Callsign.View(), "K0OLD");
}

TEST_P(OddStationFileTest, SaveReplacesOnlyThePlainFileALinkEndsAt) {
    // Holds no value when the row has no station.txt; a refused save must then leave it missing,
    // just as it must leave an existing one unchanged.
    const std::optional<std::string> target_before =
        test_support::FileBytesIfThere(target_ / "station.txt");
    if (GetParam().SaveExitCode != 0) {
        EXPECT_EXIT(SaveStationFile("Q1ABC", "General", "Portable station", "-5"),
                    ::testing::ExitedWithCode(GetParam().SaveExitCode), "");
    } else {
        SaveStationFile("Q1ABC", "General", "Portable station", "-5");
    }
    struct stat after {};
    ASSERT_EQ(lstat(kStationFileName, &after), 0);
    // Compares only the bits for the kind of entry. A save that put a plain file in place of the
    // link would have the right text but fail here.
    EXPECT_EQ(after.st_mode & S_IFMT, before_.st_mode & S_IFMT) << "the entry changed its kind";
    EXPECT_EQ(
        test_support::FileBytesIfThere(target_ / "station.txt"),
        GetParam().SaveExitCode == 0 ? std::optional<std::string>(kNewStation) : target_before);
    // The folder may hold only these two names, so a helper file left beside the link fails the
    // test; the next check looks for leftovers in the link's target folder.
    EXPECT_THAT(FolderEntries(), ::testing::UnorderedElementsAre(kStationFileName, "target"));
    EXPECT_THAT(test_support::FolderEntries(target_),
                ::testing::Each(::testing::Not(::testing::HasSubstr("unfinished"))));
}

INSTANTIATE_TEST_SUITE_P(Files, OddStationFileTest, ::testing::ValuesIn(kOddStationFiles),
                         RowName());

TEST_F(StationFileSaveTest, LoadReadsBackWhatSaveWrote) {
    // "+3" is stored as text with its sign and comes back as the number 3.
    SaveStationFile("Q1ABC", "Amateur Extra", "Portable station", "+3");
    StationRecord record;
    LoadStationFile(record);
    EXPECT_EQ(record.Callsign.View(), "Q1ABC");
    EXPECT_EQ(record.LicenseClass.View(), "Amateur Extra");
    EXPECT_EQ(record.Comment.View(), "Portable station");
    EXPECT_EQ(record.HoursToUTC, 3);
}

TEST_F(StationFileSaveTest, AProtectedOldFileIsRefusedBeforeAnythingIsWritten) {
    const std::string old_bytes = "K0OLD\r\nNovice\r\nOld comment\r\n1\r\n";
    WriteStationBytes(old_bytes);
    ASSERT_EQ(chmod(kStationFileName, 0444), 0);

    // The child works in the same folder, so the checks below see whatever it wrote before it
    // stopped: the old bytes must be intact and no second file may remain.
    EXPECT_EXIT(SaveStationFile("Q1ABC", "General", "Portable station", "-5"),
                ::testing::ExitedWithCode(5), "");

    EXPECT_EQ(StationBytes(), old_bytes);
    EXPECT_THAT(FolderEntries(), ElementsAre(kStationFileName));
}

TEST_F(StationFileSaveTest, AFolderInTheWayIsRefused) {
    std::filesystem::create_directory(kStationFileName);

    EXPECT_EXIT(SaveStationFile("Q1ABC", "General", "Portable station", "-5"),
                ::testing::ExitedWithCode(5), "");

    // The folder must survive the refused save and not be replaced by a file.
    EXPECT_TRUE(std::filesystem::is_directory(kStationFileName));
    EXPECT_THAT(FolderEntries(), ElementsAre(kStationFileName));
}

}  // namespace
