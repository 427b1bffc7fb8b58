// The screen in a terminal's cells, in memory: block characters from known pixels, small texts as
// characters where their box's centre falls, and only the changed cells sent.

#include "platform/graphics/terminal_cells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace graphics_test {
namespace {

using platform::BlockCharacters;
using platform::TerminalFacts;
using platform::graphics::CellArea;
using platform::graphics::CellChanges;
using platform::graphics::CellIndex;
using platform::graphics::CellPicture;
using platform::graphics::CellSequences;
using platform::graphics::DrawInCells;
using platform::graphics::Framebuffer;
using platform::graphics::PictureCells;
using platform::graphics::PixelRect;
using platform::graphics::ScreenText;
using platform::graphics::TerminalCell;

// One cell of a 6 by 6 screen, its parts inked in `colour` where `pattern` has an 'x' (rows of
// the pattern are the screen's rows).
Framebuffer ScreenOf(const std::vector<std::string>& pattern, std::uint8_t colour) {
    Framebuffer screen;
    // The width comes from the first row, so a pattern needs at least one row and rows of equal
    // length.
    screen.Reset(static_cast<int>(pattern[0].size()), static_cast<int>(pattern.size()));
    for (std::size_t y = 0; y < pattern.size(); ++y) {
        for (std::size_t x = 0; x < pattern[y].size(); ++x) {
            // A '.' leaves the pixel as Reset made it. Anything else but 'x', such as the 'o' used
            // further down, is plotted in colour 4, which gives a pattern its second colour.
            if (pattern[y][x] != '.') {
                screen.Plot(static_cast<int>(x), static_cast<int>(y),
                            pattern[y][x] == 'x' ? colour : std::uint8_t{4});
            }
        }
    }
    return screen;
}

TEST(TerminalCellsTest, EachBlockSetShowsTheInkedPartsOfACell) {
    struct Row {
        BlockCharacters Blocks;
        std::vector<std::string> Pixels;
        char32_t Glyph;
    };
    // The one cell covers all 6 by 6 pixels, so a quadrant is 3 by 3, a half 6 by 3 and a sextant
    // 3 by 2. One inked pixel is enough to fill its part. Sextants count as bits 1, 2, 4, 8, 16,
    // 32 from the top left, row by row: parts 1, 4 and 32 make 37, which is U+1FB23 because the
    // block starts at 1 and leaves out 21, the left half U+258C.
    const Row rows[] = {
        {BlockCharacters::Quadrants,
         {"......", "......", "......", "......", "......", "......"},
         U' '},
        {BlockCharacters::Quadrants,
         {"x.....", "......", "......", "......", "......", "......"},
         U'\u2598'},
        {BlockCharacters::Quadrants,
         {"......", "......", "......", "......", "......", ".....x"},
         U'\u2597'},
        {BlockCharacters::Quadrants,
         {"x.....", "......", "......", ".....x", "......", "......"},
         U'\u259A'},
        {BlockCharacters::Quadrants,
         {"x....x", "......", "......", "x....x", "......", "......"},
         U'\u2588'},
        {BlockCharacters::HalfBlocks,
         {"......", "......", "..x...", "......", "......", "......"},
         U'\u2580'},
        {BlockCharacters::HalfBlocks,
         {"......", "......", "......", "x.....", "......", "......"},
         U'\u2584'},
        {BlockCharacters::Sextants,
         {"x.....", "......", "......", "......", "......", "......"},
         U'\U0001FB00'},
        {BlockCharacters::Sextants,
         {"x..x..", "......", "......", "......", "......", "......"},
         U'\U0001FB02'},
        {BlockCharacters::Sextants,
         {"x.....", "......", "x.....", "......", "x.....", "......"},
         U'\u258C'},
        {BlockCharacters::Sextants,
         {"x.....", "......", "x.....", "......", ".....x", "......"},
         U'\U0001FB23'},
        {BlockCharacters::Sextants,
         {"......", "......", "......", "......", "x....x", "......"},
         U'\U0001FB2D'},
        {BlockCharacters::Ascii,
         {"......", "......", "......", "......", "......", "....x."},
         U'#'},
    };
    // A CellArea is first row, first column, rows, columns.
    const CellArea one_cell{0, 0, 1, 1};
    for (const Row& row : rows) {
        const CellPicture picture = DrawInCells(ScreenOf(row.Pixels, 14), {}, one_cell, row.Blocks);
        EXPECT_EQ(static_cast<std::uint32_t>(picture.At(0, 0).Glyph),
                  static_cast<std::uint32_t>(row.Glyph))
            << row.Pixels[0] << "/" << row.Pixels[2] << "/" << row.Pixels[4];
        // A blank cell has no inked pixel to take a colour from, so its ink is left open.
        if (row.Glyph != U' ') {
            EXPECT_EQ(picture.At(0, 0).Ink, 14);
        }
    }
}

TEST(TerminalCellsTest, ACellTakesItsMostFrequentInkAndTheNextColourAsPaper) {
    // Three parts in colour 14, one in colour 4: the quarter in 4 is the paper's.
    const Framebuffer screen =
        ScreenOf({"x....o", "......", "......", "x....x", "......", "......"}, 14);
    const CellPicture picture =
        DrawInCells(screen, {}, CellArea{0, 0, 1, 1}, BlockCharacters::Quadrants);
    // With no quarter empty, the second colour can be the paper: 14 fills three quarters and 4
    // shows through the top right one.
    EXPECT_EQ(picture.At(0, 0), (TerminalCell{U'\u2599', 14, 4}));
}

TEST(TerminalCellsTest, ASmallTextIsItsCharactersCentredOnItsBoxAndHidesItsPixels) {
    Framebuffer screen;
    screen.Reset(80, 40);
    screen.Fill({10, 10, 30, 13}, 9);  // the text's strokes
    screen.Fill({0, 30, 79, 30}, 6);   // a line below it, drawn in blocks
    // 8 cells across, 4 rows: each cell 10 by 10 pixels. The box is 4 pixels tall: small.
    const ScreenText text{"AB", {20, 10, 39, 13}, {10, 10, 30, 13}, 11};
    const CellPicture picture =
        DrawInCells(screen, {text}, CellArea{0, 0, 4, 8}, BlockCharacters::HalfBlocks);
    std::u32string row1;
    for (int column = 0; column < 8; ++column) {
        row1 += picture.At(1, column).Glyph;
    }
    EXPECT_EQ(row1, U"  AB    ");
    EXPECT_EQ(picture.At(1, 2).Ink, 11);
    // Row 3 covers y 30 to 39, so a line at y 30 inks its upper half only.
    EXPECT_EQ(picture.At(3, 0).Glyph, U'\u2580') << "the line below is still drawn";
    EXPECT_EQ(picture.At(1, 1).Glyph, U' ') << "the text's own pixels are not drawn as blocks";
}

TEST(TerminalCellsTest, TwoLinesOfOtherColoursInOneCellBothKeepTheirShape) {
    // The frame's side (colour 6) down the left, the band's line (colour 9) along the bottom, the
    // top right quarter empty: both lines show, in the more frequent line's colour.
    const Framebuffer screen =
        ScreenOf({"x.....", "x.....", "x.....", "ooooo.", "......", "......"}, 6);
    const CellPicture picture =
        DrawInCells(screen, {}, CellArea{0, 0, 1, 1}, BlockCharacters::Quadrants);
    // Unlike the cell with four inked quarters, this one has an empty quarter, and the paper has
    // to stay 0 there. The second colour therefore cannot be the paper, and its quarter joins the
    // ink: top left from the 'x' pixels, both lower quarters from the 'o' pixels.
    EXPECT_EQ(static_cast<std::uint32_t>(picture.At(0, 0).Glyph), std::uint32_t{U'\u2599'});
    EXPECT_EQ(picture.At(0, 0).Paper, 0);
}

// A 640 by 480 screen in an 80x24 terminal's picture (24 rows of 64 cells), with one text whose
// capitals' box is `box_height` pixels tall, centred across, its top at `top`.
struct LargeText {
    Framebuffer Screen;
    ScreenText Text;
};

// The corners of a PixelRect are inclusive, hence the -1: a height of 70 at top 200 ends at y 269.
// The box is 80 pixels wide with 280 free on either side. It serves as both rectangles of the
// text, so the filled strokes lie exactly inside it.
LargeText LargeTextOf(const std::string& characters, int box_height, int top = 200) {
    LargeText large;
    large.Screen.Reset(640, 480);
    const PixelRect box{280, top, 359, top + box_height - 1};
    large.Screen.Fill(box, 14);  // the text's strokes, which the font replaces
    large.Text = {characters, box, box, 14};
    return large;
}

// Each cell stands for 10 by 20 pixels of the 640 by 480 screen.
const CellArea kPictureAt80x24{0, 8, 24, 64};

// Copies rows `first` to `last`, both included, counted from the top of the picture and not of the
// terminal. It relies on the cells being stored row by row, so `last + 1` may be the row count and
// then gives the end.
std::vector<TerminalCell> RowsOfCells(const CellPicture& picture, int first, int last) {
    const auto row_start = [&picture](int row) {
        return picture.Cells.begin() +
               static_cast<std::ptrdiff_t>(CellIndex(row, 0, picture.Area.Columns));
    };
    return {row_start(first), row_start(last + 1)};
}

bool HasInk(const std::vector<TerminalCell>& cells) {
    return std::any_of(cells.begin(), cells.end(),
                       [](const TerminalCell& cell) { return cell.Glyph != U' '; });
}

TEST(TerminalCellsTest, EveryDigitOfALargeTextIsDrawnApartFromTheOthers) {
    // The time's capitals at 80x24 are a little more than three rows tall.
    for (const BlockCharacters blocks :
         {BlockCharacters::HalfBlocks, BlockCharacters::Quadrants, BlockCharacters::Sextants}) {
        // Made anew for each block set, as digits need to differ only within one set.
        std::vector<std::vector<TerminalCell>> digits;
        for (char digit = '0'; digit <= '9'; ++digit) {
            const LargeText large = LargeTextOf(std::string(1, digit), 64);
            const CellPicture picture =
                DrawInCells(large.Screen, {large.Text}, kPictureAt80x24, blocks);
            // All 24 rows are taken, so the comparison does not depend on where the text was
            // placed.
            const std::vector<TerminalCell> cells = RowsOfCells(picture, 0, 23);
            EXPECT_TRUE(HasInk(cells)) << digit;
            EXPECT_TRUE(std::none_of(cells.begin(), cells.end(),
                                     [digit](const TerminalCell& cell) {
                                         return cell.Glyph == static_cast<char32_t>(digit);
                                     }))
                << digit << " is written as a character, not drawn in blocks";
            // Digits are added in order from '0', so the index `other` is also the digit named in
            // the message. Comparing with the earlier ones covers each of the 45 pairs once.
            for (std::size_t other = 0; other < digits.size(); ++other) {
                EXPECT_NE(cells, digits[other]) << digit << " looks like " << other << " in blocks "
                                                << static_cast<int>(blocks);
            }
            digits.push_back(cells);
        }
    }
}

TEST(TerminalCellsTest, ALargeTextMovesOffALineItWouldTouch) {
    LargeText large = LargeTextOf("8", 70, 200);
    // A line right under the box, as the band's line under the comment.
    large.Screen.Fill({0, 272, 639, 272}, 9);
    const CellPicture picture =
        DrawInCells(large.Screen, {large.Text}, kPictureAt80x24, BlockCharacters::Quadrants);
    // This is row 13, which covers y 260 to 279. The box ends at y 269, in that same row, so a
    // text left in its place would share cells with the line.
    const int line_row = 272 * 24 / 480;
    for (int column = 0; column < 64; ++column) {
        // A cell taken over by the text would have ink 14 here.
        EXPECT_EQ(picture.At(line_row, column).Ink, 9) << "column " << column;
    }
    // Giving way must not mean vanishing: the text still has to be drawn somewhere above the line.
    EXPECT_TRUE(HasInk(RowsOfCells(picture, 0, line_row - 1)));
}

// Half blocks split a cell only into top and bottom, so 64 cells offer just 64 dots across. As
// characters, the same text needs 39 cells and fits.
TEST(TerminalCellsTest, ALargeTextTooWideForTheFontIsWrittenInCharacters) {
    // 39 characters need 233 font columns, more than a half-block picture 64 cells wide has.
    const std::string comment(39, 'W');
    const LargeText large = LargeTextOf(comment, 70);
    const CellPicture picture =
        DrawInCells(large.Screen, {large.Text}, kPictureAt80x24, BlockCharacters::HalfBlocks);
    // The centre is y 234, and 234 * 24 / 480 gives row 11.
    const int row = (200 + 269) / 2 * 24 / 480;  // where the box's centre falls
    std::u32string shown;
    for (int column = 0; column < 64; ++column) {
        shown += picture.At(row, column).Glyph;
    }
    // The run may start at any column, but it has to be unbroken and complete.
    EXPECT_NE(shown.find(std::u32string(39, U'W')), std::u32string::npos);
}

TEST(TerminalCellsTest, TheScreenKeepsItsProportionsInAnyTerminal) {
    struct Row {
        int Rows, Columns, CellWidth, CellHeight;
        CellArea Area;
    };
    // A cell size of 0 by 0 stands for an unknown one. 24 rows of cells twice as tall as wide are
    // 48 widths high, so 4:3 needs 64 columns, and half of the 16 left over is the first column,
    // 8. With cells of 9 by 16, 25 rows are 400 pixels high, 533 wide, and so 59 whole columns.
    // Odd remainders round down: 9 spare rows put the first at 4.
    const Row rows[] = {
        {24, 80, 0, 0, {0, 8, 24, 64}},  // cells twice as tall as wide
        {43, 132, 0, 0, {0, 9, 43, 114}},
        {24, 40, 0, 0, {4, 0, 15, 40}},  // narrow: letterboxed above and below
        {24, 80, 10, 20, {0, 8, 24, 64}},
        {30, 100, 8, 16, {0, 10, 30, 80}},
        {25, 80, 9, 16, {0, 10, 25, 59}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(PictureCells(row.Rows, row.Columns, row.CellWidth, row.CellHeight), row.Area)
            << row.Columns << "x" << row.Rows;
    }
}

// Cursor moves as "[row,column]", colours as "{ink,paper}".
class MarkedSequences final : public CellSequences {
  public:
    std::string CursorTo(int row, int column) const override {
        return Marked('[', row, column, ']');
    }
    std::string Colours(std::uint8_t ink, std::uint8_t paper) const override {
        return Marked('{', ink, paper, '}');
    }

  private:
    static std::string Marked(char open, int first, int second, char close) {
        std::string out(1, open);
        out += std::to_string(first);
        out += ',';
        out += std::to_string(second);
        out += close;
        return out;
    }
};

// The glyphs run row by row and must number rows times columns of the area, as nothing here pads
// or checks them. The paper is 0 throughout.
CellPicture PictureOf(const CellArea& area, const std::u32string& glyphs, std::uint8_t ink) {
    CellPicture picture{area, {}};
    for (char32_t glyph : glyphs) {
        picture.Cells.push_back({glyph, ink, 0});
    }
    return picture;
}

TEST(TerminalCellsTest, OnlyTheChangedCellsAreSent) {
    const MarkedSequences marks;
    TerminalFacts terminal;
    terminal.Rows = 3;
    terminal.Columns = 10;
    const CellArea area{1, 2, 2, 3};
    const CellPicture before = PictureOf(area, U"AB C#D", 14);
    CellPicture after = PictureOf(area, U"AX CYZ", 14);
    // Positions are the terminal's: the second cell of an area that starts at row 1, column 2 is
    // at 1,3. Neighbouring changes share one cursor move, and the colours are not repeated for the
    // second run because they are still in force.
    EXPECT_EQ(CellChanges(&before, after, marks, terminal), "[1,3]{14,0}X[2,3]YZ");
    EXPECT_EQ(CellChanges(&before, before, marks, terminal), "");
    // With no earlier picture every cell is sent, blanks too, since what the terminal shows there
    // is unknown.
    EXPECT_EQ(CellChanges(nullptr, before, marks, terminal), "[1,2]{14,0}AB [2,2]C#D");
    // Cell 5 is the last one, the Z. A new ink in the middle of a run costs a colour change but no
    // cursor move.
    after.Cells[5].Ink = 12;
    EXPECT_EQ(CellChanges(&before, after, marks, terminal), "[1,3]{14,0}X[2,3]Y{12,0}Z");
}

TEST(TerminalCellsTest, TheLastCellIsLeftAloneWhereWritingItScrolls) {
    const MarkedSequences marks;
    TerminalFacts terminal;
    terminal.Rows = 1;
    terminal.Columns = 2;
    terminal.BottomRightScrolls = true;
    // The B belongs in row 0, column 1, the bottom right corner of this 1 by 2 terminal, so it is
    // held back even in a full drawing.
    EXPECT_EQ(CellChanges(nullptr, PictureOf({0, 0, 1, 2}, U"AB", 7), marks, terminal),
              "[0,0]{7,0}A");
}

}  // namespace
}  // namespace graphics_test
