/*
 * Checks how a runtime error is worded, how system errors map to its numbers, and how reporting
 * one ends the program. The first two are compared row by row with tables; the last needs a child
 * process, because the report exits.
 */
#include "lib/stnutil/runtime_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/console/console.h"
#include "platform/console/console_test_seam.h"

namespace {

TEST(RuntimeErrorLineTest, HasThreeDigitsAndUpperCaseHexadecimalPlace) {
    struct Row {
        int error_number;
        ErrorPlace place;
        const char* line;
    };
    const Row rows[] = {
        {2, {0x0011, 0x0002}, "Runtime error 002 at 0011:0002."},
        {101, {0xABCD, 0x00EF}, "Runtime error 101 at ABCD:00EF."},
        {0, {0, 0}, "Runtime error 000 at 0000:0000."},
        {255, {0xFFFF, 0xFFFF}, "Runtime error 255 at FFFF:FFFF."},
    };
    for (const Row& row : rows) {
        // Short values are padded with zeros: 2 becomes 002 and 0x0011 becomes 0011.
        EXPECT_EQ(RuntimeErrorLine(row.error_number, row.place).View(), row.line);
    }
}

TEST(ErrorNumberFromErrnoTest, MapsOperatingSystemErrors) {
    struct Row {
        int os_error;
        int error_number;
    };
    // Several system errors share one number: ENOSPC, EDQUOT and EFBIG all give 101.
    const Row rows[] = {
        {ENOENT, 2},  {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {EMFILE, 4},   {ENFILE, 4},
        {EACCES, 5},  {EPERM, 5},   {EISDIR, 5},       {ENOSPC, 101}, {EDQUOT, 101},
        {EFBIG, 101}, {EROFS, 150}, {ENXIO, 152},      {EIO, 162},    {EINVAL, 162},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ErrorNumberFromErrno(row.os_error), row.error_number) << "errno " << row.os_error;
    }
}

// Dumps the first screen rows to the standard error, where the death test can see them.
void ShowScreenOnStandardError() {
    for (int row = 1; row <= 3; ++row) {
        std::fprintf(stderr, "[%s]\n", platform::testing::RowText(row).c_str());
    }
}

// The parent sees only the child's exit code and standard error, so a hook run at exit prints the
// screen there. The first text takes row 1, so the error must stand on row 2 and row 3 must stay
// blank.
TEST(RuntimeErrorReportTest, WritesOneLineAtTheCursorAndExitsWithTheNumber) {
    platform::FakeTimeSource clock{platform::LocalReading{}};
    EXPECT_EXIT(
        {
            platform::testing::UseTestConsole(clock);
            platform::AtProgramExit(ShowScreenOnStandardError);
            WriteLine("CREATING FILE..");
            RuntimeErrorReport(101, ErrorPlace{0x0011, 0x0004});
        },
        ::testing::ExitedWithCode(101),
        "^\\[CREATING FILE\\.\\. *\\]\n\\[Runtime error 101 at 0011:0004\\. *\\]\n\\[ *\\]\n$");
}

}  // namespace
