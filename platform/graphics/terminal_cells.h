#pragma once

// The screen in a terminal's character cells: the big strokes as block characters made from the
// framebuffer's pixels, the small texts as the terminal's own characters, and the bytes that turn
// one set of cells into another. Pure, so the tests check it in memory.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console/terminal_canvas.h"
#include "platform/graphics/framebuffer.h"

namespace platform::graphics {

// Where the picture lies in the terminal, in cells.
struct CellArea {
    int Top = 0;
    int Left = 0;
    int Rows = 0;
    int Columns = 0;
    bool operator==(const CellArea&) const = default;
};

// The largest area of a terminal of `rows` by `columns` cells that shows the screen 4:3, centred.
// Cells are taken as twice as tall as wide unless their size in pixels is known.
CellArea PictureCells(int rows, int columns, int cell_pixel_width, int cell_pixel_height);

// The same in a terminal that may claim any size, the area at most `most_rows` by `most_columns`
// cells, centred in the whole terminal: what the picture costs stays bounded.
CellArea BoundedPictureCells(int rows, int columns, int cell_pixel_width, int cell_pixel_height,
                             int most_rows, int most_columns);

// A text as the kernel stroked it.
struct ScreenText {
    std::string Characters;
    PixelRect Box;  // across its advance, down from the capitals' top to the baseline
    PixelRect Ink;
    std::uint8_t Colour = 0;
    bool operator==(const ScreenText&) const = default;
};

// One cell: a character in two of the screen's colours.
struct TerminalCell {
    char32_t Glyph = U' ';
    std::uint8_t Ink = 0;
    std::uint8_t Paper = 0;
    bool operator==(const TerminalCell&) const = default;
};

// Where a cell lies in a picture `columns` wide, row by row.
inline std::size_t CellIndex(int row, int column, int columns) {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
           static_cast<std::size_t>(column);
}

struct CellPicture {
    CellArea Area;
    std::vector<TerminalCell> Cells;  // row by row
    const TerminalCell& At(int row, int column) const {
        return Cells[CellIndex(row, column, Area.Columns)];
    }
};

// The screen in `area`'s cells. Each cell's part (a half, a quarter or a sixth, as `blocks`
// allows) shows ink when any pixel under it has a colour other than the background, the pixels
// of texts left out. A text whose capitals span enough parts is drawn over its box in the cell
// font (cell_font.h); any other is written in the terminal's characters, centred on its box's
// centre. Where a cell has background, its ink takes its most frequent ink colour; a cell
// without takes the next most frequent as its paper.
CellPicture DrawInCells(const Framebuffer& screen, const std::vector<ScreenText>& texts,
                        const CellArea& area, BlockCharacters blocks);

// The terminal's strings for moving and colouring, as the painter gets them.
class CellSequences {
  public:
    virtual ~CellSequences() = default;
    virtual std::string CursorTo(int row, int column) const = 0;  // in the terminal
    virtual std::string Colours(std::uint8_t ink, std::uint8_t paper) const = 0;
};

// The bytes that make the terminal show `wanted` where it shows `shown`: only the cells that
// differ, or every cell when `shown` is nullptr or covers another area. The terminal's bottom
// right cell is left alone when writing it would scroll the screen (`last_cell_scrolls`, with the
// terminal's size).
std::string CellChanges(const CellPicture* shown, const CellPicture& wanted,
                        const CellSequences& sequences, const TerminalFacts& terminal);

}  // namespace platform::graphics
