/*
 * Checks the text, number, file and console helpers, largely with tables of inputs and expected
 * results. Text and number rows are plain calls whose results are compared directly. The file
 * tests build a scratch folder and look for side effects as well as the answer: open descriptors,
 * errno, and the file's size and time. The console tests run on a test console that has to be
 * started before a call and stopped afterwards, and they read the attribute, cursor, screen row
 * and bell count back from it.
 */
#include "lib/stnutil/text_routines.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>

#include "platform/console/console.h"
#include "platform/console/console_test_seam.h"
#include "tests/support/folder_files.h"
#include "tests/support/scratch_folder.h"

namespace {

// Builds a text from character codes, so that a row can hold code 0, where a plain literal would
// end, and codes above 127.
Text Bytes(std::initializer_list<unsigned char> codes) {
    Text text;
    for (unsigned char code : codes) {
        text.Append(code);
    }
    return text;
}

TEST(UpperCaseTest, CapitalisesOnlyAToZAndKeeps250Characters) {
    struct Row {
        const char* name;
        Text input;
        Text expected;
    };
    // Code 132 between two small letters has to come through unchanged. The 255-character row
    // shows that the result is cut to 250, not just capitalised.
    const Row rows[] = {
        {"letters and blank", "abc xyz", "ABC XYZ"},
        {"codes above 127 stay", Bytes({97, 132, 122}), Bytes({65, 132, 90})},
        {"255 characters keep 250", std::string(255, 'q'), std::string(250, 'Q')},
        {"empty", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(UpperCase(row.input), row.expected);
    }
}

TEST(UpperCaseTest, AgreesWithTheCLocaleForEveryCode) {
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end.
    for (int code = 0; code <= 255; ++code) {
        const auto character = static_cast<unsigned char>(code);
        // Codes from 128 up are expected back as they are, so toupper is asked about the ASCII
        // half alone.
        const auto expected = static_cast<unsigned char>(code < 128 ? std::toupper(code) : code);
        EXPECT_EQ(UpperCase(Text(character))[0], expected) << "code " << code;
    }
}

TEST(ReplicateTest, ClampsCountAndCode) {
    struct Row {
        const char* name;
        std::uint16_t count;
        std::int16_t code;
        Text expected;
    };
    // A code outside 0 to 255 becomes a question mark and is not reduced to its low byte, which
    // would turn 256 into code 0 and -1 into code 255. The count is unsigned, so 65535 is a large
    // count that is cut to 250, not a negative one.
    const Row rows[] = {
        {"zero copies", 0, 65, ""},
        {"300 copies give 250", 300, 65, std::string(250, 'A')},
        {"65535 copies give 250", 65535, 65, std::string(250, 'A')},
        {"negative code", 3, -1, "???"},
        {"code above 255", 3, 256, "???"},
        {"code 0 is a character", 2, 0, Bytes({0, 0})},
        {"a line of blanks", 69, 32, std::string(69, ' ')},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Replicate(row.count, row.code), row.expected);
    }
}

TEST(TrimTest, RemovesOnlyCode32FromItsEnd) {
    struct Row {
        const char* name;
        Text input;
        Text right_trimmed;
        Text left_trimmed;
        Text trimmed;
    };
    // Blank means code 32 alone, so a tab, code 0 or code 255 at an end stays and also shields a
    // blank behind it: the codes 0, 32, 255 come back whole from all three routines.
    const Row rows[] = {
        {"blanks both sides", "  ab  ", "  ab", "ab  ", "ab"},
        {"blanks only", "   ", "", "", ""},
        {"empty", "", "", "", ""},
        {"tab is not a blank", "\tab\t", "\tab\t", "\tab\t", "\tab\t"},
        {"code 0 and 255 are not blanks", Bytes({0, 32, 255}), Bytes({0, 32, 255}),
         Bytes({0, 32, 255}), Bytes({0, 32, 255})},
        {"inner blanks stay", " a b ", " a b", "a b ", "a b"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TrimRight(row.input), row.right_trimmed);
        EXPECT_EQ(TrimLeft(row.input), row.left_trimmed);
        EXPECT_EQ(Trim(row.input), row.trimmed);
    }
}

TEST(ParseIntegerTest, AcceptsOnlyTheWholeText) {
    struct Row {
        Text text;
        bool valid;
        std::int32_t value;
    };
    // Decimal digits are limited to 2147483647 before the sign is applied, which is why
    // -2147483648 is refused although it fits in 32 bits. The lowest integer can be reached in
    // hexadecimal, and its expected value is written as a subtraction because the literal
    // 2147483648 does not fit in an int.
    const Row rows[] = {
        {"0", true, 0},
        {"-5", true, -5},
        {"+3", true, 3},
        {"05", true, 5},
        {"   -7", true, -7},
        {"$C", true, 12},
        {"$c", true, 12},
        {"-$10", true, -16},
        {"+$aF", true, 175},
        {"000000000012", true, 12},
        {"2147483647", true, 2147483647},
        {"-2147483647", true, -2147483647},
        {"$FFFFFFFF", true, -1},
        {"$000000000001", true, 1},
        {"-$80000000", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"-2147483648", false, 0},
        {"$100000000", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"-", false, 0},
        {"+", false, 0},
        {"$", false, 0},
        {"-$", false, 0},
        {"12x", false, 0},
        {"x", false, 0},
        {"5.0", false, 0},
        {"-7 ", false, 0},
        {"- 7", false, 0},
        {"--7", false, 0},
        {"$G", false, 0},
        {"$ C", false, 0},
        {"\t7", false, 0},
        {"1$0", false, 0},
    };
    for (const Row& row : rows) {
        const ParsedInteger parsed = ParseInteger(row.text);
        EXPECT_EQ(parsed.Valid, row.valid) << "\"" << row.text.View() << "\"";
        EXPECT_EQ(parsed.Value, row.value) << "\"" << row.text.View() << "\"";
    }
}

TEST(ParseIntegerTest, ReadsBackRandomDecimalAndHexadecimalTexts) {
    constexpr std::uint32_t kSeed = 20240601;
    std::cout << "ParseInteger random cases, seed " << kSeed << "\n";
    std::mt19937 generator(kSeed);
    std::uniform_int_distribution<std::int32_t> values(-2147483647, 2147483647);
    for (int i = 0; i < 1000; ++i) {
        const std::int32_t value = values(generator);
        // The value goes out through IntegerToText and back through ParseInteger, so a mismatch
        // may come from either of them.
        const ParsedInteger decimal = ParseInteger(IntegerToText(value));
        EXPECT_TRUE(decimal.Valid) << value;
        EXPECT_EQ(decimal.Value, value);

        char hex[16] = {};
        std::snprintf(hex, sizeof hex, "$%X", static_cast<std::uint32_t>(value));
        const ParsedInteger hexadecimal = ParseInteger(Text(hex));
        EXPECT_TRUE(hexadecimal.Valid) << hex;
        EXPECT_EQ(hexadecimal.Value, value) << hex;
    }
}

TEST(MidStrTest, ClampsStartAndCountToTheText) {
    struct Row {
        Text input;
        std::int16_t start;
        std::int16_t count;
        Text expected;
    };
    // Positions count from 1. A start below 1 is raised to 1 without shortening the count: start
    // -3 with count 2 still gives AB. A start past the end or a count below 1 gives an empty text.
    // The rows with 32767 cover sums that do not fit in 16 bits, such as 32767 + 32767.
    const Row rows[] = {
        {"WXYZ", 1, 2, "WX"},   {"WXYZ", 3, 2, "YZ"},        {"ABCDE", 0, 2, "AB"},
        {"ABCDE", -3, 2, "AB"}, {"ABCDE", 5, 9, "E"},        {"ABCDE", 6, 1, ""},
        {"ABCDE", 2, -1, ""},   {"ABCDE", 2, 0, ""},         {"ABCDE", -32768, 32767, "ABCDE"},
        {"", 1, 1, ""},         {"ABCDE", 32767, 32767, ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(MidStr(row.input, row.start, row.count), row.expected)
            << row.input.View() << " from " << row.start << " count " << row.count;
    }
}

TEST(LeftStrTest, GivesAtMostCountFirstCharacters) {
    struct Row {
        Text input;
        std::int16_t count;
        Text expected;
    };
    // A count below 1 gives an empty text, and a count beyond the length gives the whole text
    // without padding.
    const Row rows[] = {
        {"ABCDEFGH", 6, "ABCDEF"}, {"AB", 6, "AB"},     {"AB", 0, ""}, {"AB", -1, ""},
        {"AB", -32768, ""},        {"AB", 32767, "AB"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(LeftStr(row.input, row.count), row.expected)
            << row.input.View() << " count " << row.count;
    }
}

// The total includes the entries "." and ".." and the descriptor that opendir itself holds. These
// are the same on both calls, so compare two totals and do not read one as the number of open
// files.
int OpenDescriptorCount() {
    int count = 0;
    DIR* directory = opendir("/proc/self/fd");
    // cppcheck-suppress readdirCalled ; readdir_r is the deprecated one; no other thread reads here
    while (readdir(directory) != nullptr) {
        ++count;
    }
    closedir(directory);
    return count;
}

class FileExistsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directory(directory_ / "folder");
        WriteFile("readable", "QRV\r\n");
        WriteFile("ab", "short name\r\n");
        // The name is sized from the folder's path: with 20 characters there, 79 - 20 - 1 = 58
        // letters follow the slash and the path is 79 long. The folder's path therefore has to
        // stay below 78 characters to leave room for a name.
        WriteFile(CutName(), "long name\r\n");
        // Nothing ever writes to this pipe, so an ordinary blocking open for reading would hang
        // the test.
        ASSERT_EQ(mkfifo((directory_ / "pipe").c_str(), 0644), 0);
    }
    void WriteFile(const std::string& name, const std::string& contents) const {
        test_support::WriteFileBytes(directory_ / name, contents);
    }
    Text PathOf(const std::string& name) const { return Text((directory_ / name).string()); }
    // The name whose path in the folder is exactly 79 characters long.
    std::string CutName() const { return std::string(79 - directory_.string().size() - 1, 'n'); }

    // Has to stay above directory_: members are initialised in the order they are declared, and
    // directory_ takes its path from this one.
    test_support::ScratchFolder scratch_;
    std::filesystem::path directory_ = scratch_.Path();
};

TEST_F(FileExistsTest, AnswersWithoutLeavingAnythingBehind) {
    struct Row {
        const char* name;
        Text file_name;
        bool expected;
    };
    // A file named ab does exist, so a lookup that stopped at code 0 would find it and wrongly
    // answer true.
    std::string with_code_0 = PathOf("ab").ToString() + std::string(1, '\0') + "cd";
    // Only the first 79 characters of a name count, so the text after them names no file.
    const std::string cut_name = PathOf(CutName()).ToString() + "zzz";
    const Row rows[] = {
        {"empty name", "", false},
        {"readable file", PathOf("readable"), true},
        {"missing file", PathOf("missing"), false},
        {"missing directory", PathOf("nowhere/readable"), false},
        {"a file used as a directory", PathOf("readable/x"), false},
        {"a directory", PathOf("folder"), false},
        {"a named pipe answers at once", PathOf("pipe"), true},
        {"code 0 inside the name", Text(with_code_0), false},
        {"name cut at 79 characters", Text(cut_name), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int descriptors_before = OpenDescriptorCount();
        // EDOM is a mathematical error that opening a file does not give, so finding it afterwards
        // shows that FileExists left errno as the caller had it, even for a missing file.
        errno = EDOM;
        EXPECT_EQ(FileExists(row.file_name), row.expected);
        // Checked before the descriptors are counted again, because the directory calls in that
        // count may set errno themselves.
        EXPECT_EQ(errno, EDOM);
        EXPECT_EQ(OpenDescriptorCount(), descriptors_before);
    }
}

// Opening the file in a mode that empties it would take its size from 5 bytes to 0, and writing to
// it would move its modification time.
TEST_F(FileExistsTest, LeavesAReadableFileAsItWas) {
    struct stat before {};
    ASSERT_EQ(stat(PathOf("readable").ToString().c_str(), &before), 0);
    ASSERT_TRUE(FileExists(PathOf("readable")));
    struct stat after {};
    ASSERT_EQ(stat(PathOf("readable").ToString().c_str(), &after), 0);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
}

class ConsoleRoutinesTest : public ::testing::Test {
  protected:
    void SetUp() override { platform::testing::UseTestConsole(clock_); }
    void TearDown() override { platform::testing::StopTestConsole(); }

    // Belongs to the fixture, so the clock handed to the test console outlives it: TearDown stops
    // the console before the members are destroyed.
    platform::FakeTimeSource clock_{platform::LocalReading{}};
};

TEST_F(ConsoleRoutinesTest, SetColorsSetsTheAttributeOrNothing) {
    // No row expects this value as a computed result, so finding it afterwards means that
    // SetColors changed nothing.
    constexpr std::uint8_t kBefore = 0x5A;
    struct Row {
        std::int16_t foreground;
        std::int16_t background;
        std::int16_t third_value;
        std::uint8_t expected;
    };
    // The attribute is the foreground's low four bits plus 16 times the background, plus 128 when
    // the foreground is 16 or more: 31 on 7 gives 15 + 112 + 128 = 255. Limits are 31 for the
    // foreground, 7 for the background and 15 for the third value. The third value does not enter
    // the result, but one out of range, like any other, leaves the attribute alone.
    const Row rows[] = {
        {7, 0, 0, 7},        {15, 0, 0, 15},      {14, 0, 0, 14},      {12, 0, 0, 12},
        {13, 0, 0, 13},      {11, 0, 0, 11},      {0, 7, 0, 112},      {31, 7, 0, 255},
        {16, 0, 0, 128},     {0, 0, 15, 0},       {8, 8, 0, kBefore},  {32, 0, 0, kBefore},
        {7, 0, 16, kBefore}, {-1, 0, 0, kBefore}, {7, -1, 0, kBefore}, {7, 0, -1, kBefore},
    };
    for (const Row& row : rows) {
        // Set again for each row, so a refused call is not compared with what the row before it
        // left behind.
        SetTextAttribute(kBefore);
        SetColors(row.foreground, row.background, row.third_value);
        EXPECT_EQ(TextAttribute(), row.expected)
            << "SetColors(" << row.foreground << ", " << row.background << ", " << row.third_value
            << ")";
    }
}

TEST_F(ConsoleRoutinesTest, BeepRingsTheBellAndLeavesTheScreenAlone) {
    GotoXY(10, 5);
    WriteText("CQ");
    const std::string row_before = platform::testing::RowText(5);
    // The bell count is compared as a difference, so bells rung earlier do not matter.
    const int bells_before = platform::testing::BellCount();

    Beep();

    EXPECT_EQ(platform::testing::BellCount(), bells_before + 1);
    // Two characters written from column 10 leave the cursor at 12, and the bell must not move it.
    EXPECT_EQ(WhereX(), 12);
    EXPECT_EQ(WhereY(), 5);
    EXPECT_EQ(platform::testing::RowText(5), row_before);
}

}  // namespace
