/*
 * Drives the in-memory screen through the console's own calls and reads back cells, cursor and
 * bell count. Columns and rows count from 1, so the corners are 1,1 and 80,25. The table tests
 * place the cursor, write codes and compare what is left; the single tests cover scrolling,
 * attributes, clearing and cursor limits. The last table checks the row where a shell prompt may
 * start once the program has ended.
 */
#include <ostream>
#include <string>
#include <vector>

#include "platform/console/console_backend.h"
#include "tests/console/console_fixture.h"
#include "tests/row_name.h"

namespace {

using platform::testing::BellCount;
using platform::testing::CellAt;
using platform::testing::RowText;

using ScreenTest = ConsoleTest;

struct WriteCase {
    const char* Name;
    int StartColumn;
    int StartRow;
    std::string Codes;
    std::vector<std::string> Rows;  // expected text of the rows from StartRow on
    int Column;
    int Row;
    int Bells;
};

// GoogleTest finds this by the type's namespace and prints the case's name in a failure instead of
// the raw bytes of the struct.
void PrintTo(const WriteCase& row, std::ostream* out) {
    *out << row.Name;
}

class WriteCodesTest : public ConsoleTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteCodesTest, MovesTheCursorAndFillsCellsAsTheAdapterDoes) {
    const WriteCase& c = GetParam();
    GotoXY(c.StartColumn, c.StartRow);
    WriteText(Text(c.Codes));
    for (std::size_t i = 0; i < c.Rows.size(); ++i) {
        EXPECT_EQ(RowText(c.StartRow + static_cast<int>(i)), Padded(c.Rows[i])) << "row " << i;
    }
    EXPECT_EQ(WhereX(), c.Column);
    EXPECT_EQ(WhereY(), c.Row);
    EXPECT_EQ(BellCount(), c.Bells);
}

// A write in column 80 moves the cursor on at once. From column 79, x and y fill 79 and 80, z
// lands in column 1 of row 4 and the cursor rests at 2,4. A line feed alone goes down and keeps
// the column, so cd starts in column 3. A tab is drawn as one glyph and takes one cell, like the
// other two codes in its case.
INSTANTIATE_TEST_SUITE_P(
    Codes, WriteCodesTest,
    ::testing::Values(
        WriteCase{"PlainText", 1, 1, "abc", {"abc"}, 4, 1, 0},
        WriteCase{"WrapsAfterColumn80", 79, 3, "xyz", {std::string(78, ' ') + "xy", "z"}, 2, 4, 0},
        WriteCase{"LastColumnMovesOnAtOnce", 80, 3, "x", {std::string(79, ' ') + "x", ""}, 1, 4, 0},
        WriteCase{"BackspaceDoesNotErase", 1, 2, "ab\b", {"ab"}, 2, 2, 0},
        WriteCase{"BackspaceStopsAtColumn1", 1, 2, "\b\b\bx", {"x"}, 2, 2, 0},
        WriteCase{"BackspaceBlankBackspaceErases", 1, 2, "ab\b \b", {"a"}, 2, 2, 0},
        WriteCase{"CarriageReturnGoesToColumn1", 1, 2, "abc\rX", {"Xbc"}, 2, 2, 0},
        WriteCase{"LineFeedKeepsTheColumn", 1, 2, "ab\ncd", {"ab", "  cd"}, 5, 3, 0},
        WriteCase{"BellChangesNoCell", 1, 1, "a\ab\a", {"ab"}, 3, 1, 2},
        WriteCase{"OtherControlCodesAreGlyphs",
                  1,
                  1,
                  std::string("\x01\t\x1b", 3),
                  {"\x01\t\x1b"},
                  4,
                  1,
                  0}),
    RowName());

TEST_F(ScreenTest, WritingBelowTheLastRowScrollsInANewRowOfTheCurrentAttribute) {
    for (int line = 1; line <= kScreenRows; ++line) {
        WriteText(Text("line " + std::to_string(line)));
        if (line < kScreenRows) {
            WriteText("\r\n");
        }
    }
    SetTextAttribute(0x1E);
    WriteLine("");

    EXPECT_EQ(RowText(1), Padded("line 2"));
    EXPECT_EQ(RowText(24), Padded("line 25"));
    EXPECT_EQ(RowText(25), Padded(""));
    for (int column = 1; column <= kScreenColumns; ++column) {
        ASSERT_EQ(CellAt(column, 25).Attribute, 0x1E) << "column " << column;
    }
    // Scrolling carries a row's attributes up with its text; only the row that comes in takes
    // 0x1E.
    EXPECT_EQ(CellAt(1, 24).Attribute, 7);
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 25);
}

// The x fills the last cell, and the cursor's move to a row 26 becomes a scroll, so the x is found
// in row 24.
TEST_F(ScreenTest, WrappingAtTheBottomRightScrolls) {
    GotoXY(80, 25);
    WriteText("x");
    EXPECT_EQ(RowText(24), Padded(std::string(79, ' ') + "x"));
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 25);
}

TEST_F(ScreenTest, EachCharacterTakesTheAttributeSetBeforeIt) {
    SetTextAttribute(0x1E);
    WriteText("a");
    SetTextAttribute(0x8F);  // blink bit kept as set
    WriteText("b");
    EXPECT_EQ(TextAttribute(), 0x8F);
    EXPECT_EQ(CellAt(1, 1).Attribute, 0x1E);
    EXPECT_EQ(CellAt(2, 1).Attribute, 0x8F);
    EXPECT_EQ(CellAt(3, 1).Attribute, 7);
}

TEST_F(ScreenTest, ClearScreenBlanksInTheCurrentAttributeAndHomesTheCursor) {
    WriteText("something");
    GotoXY(40, 12);
    SetTextAttribute(0x4F);
    ClearScreen();
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            const platform::testing::Cell cell = CellAt(column, row);
            ASSERT_TRUE(cell.Character == ' ' && cell.Attribute == 0x4F) << column << "," << row;
        }
    }
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 1);
}

TEST_F(ScreenTest, GotoXYOffTheScreenIsIgnored) {
    GotoXY(10, 5);
    // One coordinate out of range is enough to reject the whole move, and the cursor stays at
    // 10,5. The valid move to 80,25 afterwards shows that the limits themselves are allowed.
    const int off_screen[][2] = {{0, 5}, {81, 5}, {10, 0}, {10, 26}, {-1, -1}, {100, 100}};
    for (const auto& position : off_screen) {
        GotoXY(position[0], position[1]);
        EXPECT_EQ(WhereX(), 10) << position[0] << "," << position[1];
        EXPECT_EQ(WhereY(), 5) << position[0] << "," << position[1];
    }
    GotoXY(80, 25);
    EXPECT_EQ(WhereX(), 80);
    EXPECT_EQ(WhereY(), 25);
}

TEST_F(ScreenTest, SetTextModeClearsAndGoesBackToTheStartupAttribute) {
    SetTextAttribute(0x1F);
    WriteText("abc");
    SetTextMode(StartupTextMode());
    EXPECT_EQ(StartupTextMode(), 3);
    EXPECT_EQ(TextAttribute(), 7);
    EXPECT_EQ(RowText(1), Padded(""));
    EXPECT_EQ(CellAt(1, 1).Attribute, 7);
    EXPECT_EQ(WhereX(), 1);
}

TEST_F(ScreenTest, RetraceWaitChangesNothingShown) {
    EXPECT_FALSE(RetraceWait());
    SetRetraceWait(true);
    EXPECT_TRUE(RetraceWait());
    WriteText("abc");
    EXPECT_EQ(RowText(1), Padded("abc"));
}

}  // namespace

struct FreshLineCase {
    const char* Name;
    int Row;  // where `Codes` are written, from column 1
    std::uint8_t Attribute;
    std::string Codes;
    int CursorColumn;  // where the cursor is left
    int CursorRow;
    int FreshRow;
};

void PrintTo(const FreshLineCase& row, std::ostream* out) {
    *out << row.Name;
}

class FreshLineTest : public ConsoleTest, public ::testing::WithParamInterface<FreshLineCase> {};

// Where the shell's prompt goes when the program ends: never inside what the program left.
TEST_P(FreshLineTest, IsBelowEverythingShownAndTheCursor) {
    const FreshLineCase& c = GetParam();
    GotoXY(1, c.Row);
    SetTextAttribute(c.Attribute);
    WriteText(Text(c.Codes));
    // The cursor is moved after the write so that it can stand above the text, as in the case with
    // text in row 14 and the cursor in row 6, where the answer is 15.
    GotoXY(c.CursorColumn, c.CursorRow);
    EXPECT_EQ(platform::Screen().FreshLineRow(), c.FreshRow);
}

// The fresh row is below the lowest row that shows something, or the cursor's own row if it is in
// column 1 with nothing shown there or below. Blanks count by their background: 0x17 has a
// coloured one, so row 12 gives 13, while 0x0E is on black and leaves the cursor's row 2. Text in
// row 25 gives 26, one past the screen, so a caller must be ready for a row that does not exist
// yet.
INSTANTIATE_TEST_SUITE_P(
    Screens, FreshLineTest,
    ::testing::Values(FreshLineCase{"EmptyScreenCursorHome", 1, 7, "", 1, 1, 1},
                      FreshLineCase{"AfterTextOnTheCursorRow", 3, 7, "abc", 4, 3, 4},
                      FreshLineCase{"CursorStartsALineAfterALineEnd", 3, 7, "abc\r\n", 1, 4, 4},
                      FreshLineCase{"BelowTextUnderTheCursor", 14, 7, "ENTER", 37, 6, 15},
                      FreshLineCase{"BlanksOnColourCount", 12, 0x17, "   ", 1, 1, 13},
                      FreshLineCase{"BlanksOnBlackDoNot", 12, 0x0E, "   ", 1, 2, 2},
                      FreshLineCase{"BottomRowGivesOneBelowTheScreen", 25, 7, "x", 1, 1, 26}),
    RowName());
