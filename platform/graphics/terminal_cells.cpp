#include "platform/graphics/terminal_cells.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/graphics/cell_font.h"
#include "platform/input/cp437.h"

namespace platform::graphics {
namespace {

// The screen's width to height as the period monitors showed every mode.
constexpr int kPictureWidth = 4;
constexpr int kPictureHeight = 3;
constexpr int kMostColours = 16;
// Texts whose capitals span at least half this many rows are drawn in the cell font.
constexpr int kLeastFontRowsTwice = 3;

// How many separately inked parts a cell is divided into. BlockGlyph expects one bit for each of
// them, so the two must agree for every kind of block.
struct BlockShape {
    int Across = 1;
    int Down = 1;
};

BlockShape ShapeOf(BlockCharacters blocks) {
    switch (blocks) {
        case BlockCharacters::HalfBlocks:
            return {1, 2};
        case BlockCharacters::Quadrants:
            return {2, 2};
        case BlockCharacters::Sextants:
            return {2, 3};
        case BlockCharacters::Ascii:
            break;
    }
    return {1, 1};
}

// The character whose inked parts are the set bits of `parts`, row by row from the top left.
char32_t BlockGlyph(BlockCharacters blocks, unsigned parts) {
    // Bit 0 is the upper half and bit 1 the lower, so index 1 is the upper half block and index 3
    // the full one.
    constexpr std::array<char32_t, 4> kHalves = {U' ', U'\u2580', U'\u2584', U'\u2588'};
    // Bits 0 to 3 are upper left, upper right, lower left and lower right: index 6, with bits 1
    // and 2 set, is the diagonal from upper right to lower left.
    constexpr std::array<char32_t, 16> kQuadrants = {
        U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C', U'\u259E', U'\u259B',
        U'\u2597', U'\u259A', U'\u2590', U'\u259C', U'\u2584', U'\u2599', U'\u259F', U'\u2588'};
    constexpr unsigned kLeftColumn = 0b010101;
    constexpr unsigned kRightColumn = 0b101010;
    constexpr unsigned kAllSix = 0b111111;
    switch (blocks) {
        case BlockCharacters::HalfBlocks:
            return kHalves[parts];
        case BlockCharacters::Quadrants:
            return kQuadrants[parts];
        case BlockCharacters::Sextants:
            // The sextants are numbered in binary, without the four that are older characters.
            if (parts == 0) {
                return U' ';
            }
            if (parts == kAllSix) {
                return U'\u2588';
            }
            if (parts == kLeftColumn) {
                return U'\u258C';
            }
            if (parts == kRightColumn) {
                return U'\u2590';
            }
            // The - 1 accounts for the blank, the other two for the left and right half blocks,
            // which have no place in the sextant range. For parts 22 (above 21, below 42) the
            // offset is 22 - 1 - 1 = 20, giving U+1FB14.
            return static_cast<char32_t>(0x1FB00 + parts - 1 - (parts > kLeftColumn ? 1 : 0) -
                                         (parts > kRightColumn ? 1 : 0));
        case BlockCharacters::Ascii:
            break;
    }
    return parts != 0 ? U'#' : U' ';
}

// The colour each part of the area shows, row by row.
class PartGrid {
  public:
    PartGrid(int across, int down)
        : across_(across),
          down_(down),
          colours_(static_cast<std::size_t>(across) * static_cast<std::size_t>(down)) {}
    int Across() const { return across_; }
    int Down() const { return down_; }
    std::uint8_t& At(int x, int y) { return colours_[CellIndex(y, x, across_)]; }
    std::uint8_t At(int x, int y) const { return colours_[CellIndex(y, x, across_)]; }

  private:
    int across_ = 0;
    int down_ = 0;
    std::vector<std::uint8_t> colours_;
};

// The most frequent colour of one part of a cell among its pixels, the background (0) when none
// has ink; the pixels of texts do not count, as texts are drawn apart.
std::uint8_t PartColour(const Framebuffer& screen, const PixelRect& part,
                        const std::vector<PixelRect>& texts) {
    std::array<int, kMostColours> counts{};
    const std::uint8_t* pixels = screen.Pixels();
    for (int y = part.Top; y <= part.Bottom; ++y) {
        for (int x = part.Left; x <= part.Right; ++x) {
            const std::uint8_t colour =
                pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(screen.Width()) +
                       static_cast<std::size_t>(x)];
            if (colour == 0 || colour >= kMostColours) {
                continue;
            }
            const bool under_text =
                std::any_of(texts.begin(), texts.end(),
                            [x, y](const PixelRect& ink) { return ink.Contains(x, y); });
            if (!under_text) {
                ++counts[colour];
            }
        }
    }
    const auto most = std::max_element(counts.begin() + 1, counts.end());
    return *most > 0 ? static_cast<std::uint8_t>(most - counts.begin()) : 0;
}

PartGrid PartsOfScreen(const Framebuffer& screen, const std::vector<ScreenText>& texts,
                       const CellArea& area, BlockShape shape) {
    std::vector<PixelRect> text_ink;
    text_ink.reserve(texts.size());
    for (const ScreenText& text : texts) {
        text_ink.push_back(text.Ink);
    }
    PartGrid grid(area.Columns * shape.Across, area.Rows * shape.Down);
    for (int y = 0; y < grid.Down(); ++y) {
        for (int x = 0; x < grid.Across(); ++x) {
            const PixelRect part{x * screen.Width() / grid.Across(),
                                 y * screen.Height() / grid.Down(),
                                 (x + 1) * screen.Width() / grid.Across() - 1,
                                 (y + 1) * screen.Height() / grid.Down() - 1};
            grid.At(x, y) = part.Empty() ? 0 : PartColour(screen, part, text_ink);
        }
    }
    return grid;
}

// The font's columns of a text, each its character and its column in the glyph (-1: a gap).
struct FontColumn {
    char Character = ' ';
    int Column = -1;
};

std::vector<FontColumn> FontColumns(const std::string& characters) {
    std::vector<FontColumn> columns;
    for (const char character : characters) {
        if (!columns.empty()) {
            columns.insert(columns.end(), kCellFontGap, FontColumn{});
        }
        for (int column = 0; column < CellGlyphWidth(character); ++column) {
            columns.push_back({character, column});
        }
    }
    return columns;
}

// Where a large text's glyphs lie among the parts: each font pixel `PixelWidth` part columns
// by `PixelHeight` part rows, the capitals' top on part row `Top`.
struct GlyphPlace {
    int Left = 0;
    int Top = 0;
    int PixelWidth = 1;
    int PixelHeight = 1;
};

// Whether the parts of `rows` rows from `top`, `width` columns from `left`, lie in the grid and
// show nothing yet, nor do the parts around them: glyphs that touched a line in one cell would
// run into it.
bool PartsFree(const PartGrid& grid, int left, int top, int width, int rows) {
    if (top < 1 || top + rows + 1 > grid.Down()) {
        return false;
    }
    for (int y = top - 1; y <= top + rows; ++y) {
        for (int x = std::max(left - 1, 0); x <= std::min(left + width, grid.Across() - 1); ++x) {
            if (grid.At(x, y) != 0) {
                return false;
            }
        }
    }
    return true;
}

bool HasDescenders(const std::vector<FontColumn>& columns) {
    return std::any_of(columns.begin(), columns.end(), [](const FontColumn& column) {
        return CellGlyphInk(column.Character, kCellFontCapRows, column.Column) ||
               CellGlyphInk(column.Character, kCellFontRows - 1, column.Column);
    });
}

// A text whose capitals span at least one and a half rows is drawn in the font, centred on its
// box, each font pixel a whole number of parts, so every stroke is as thick as the others: as
// many rows as make the capitals nearest the box's height (never less than one), and as many
// columns as make the pixels nearest square, fewer where the area (less a cell each side, for
// the frame) is too narrow. Where the glyphs would cover a line or another text, they move up or
// down, by their capitals' height at most. None when a pixel would get less than a part, or no
// place is free: the text is written in the terminal's characters instead.
std::optional<GlyphPlace> PlaceGlyphs(const ScreenText& text,
                                      const std::vector<FontColumn>& columns,
                                      const Framebuffer& screen, const PartGrid& grid,
                                      BlockShape shape) {
    const int rows = grid.Down() / shape.Down;
    if (columns.empty() || 2 * text.Box.Height() * rows < kLeastFontRowsTwice * screen.Height()) {
        return std::nullopt;
    }
    const int box_top = text.Box.Top * grid.Down() / screen.Height();
    const int box_height = (text.Box.Bottom + 1) * grid.Down() / screen.Height() - box_top;
    const int pixel_height = std::max(1, (box_height + kCellFontCapRows / 2) / kCellFontCapRows);
    // A part is 4/across of the picture's width and 3/down of its height.
    const int square_width_twice =
        2 * pixel_height * kPictureHeight * grid.Across() / (kPictureWidth * grid.Down());
    const auto count = static_cast<int>(columns.size());
    const int room = grid.Across() - 2 * shape.Across;
    const int pixel_width = std::min(std::max(1, (square_width_twice + 1) / 2), room / count);
    if (pixel_width < 1) {
        return std::nullopt;
    }
    const int width = count * pixel_width;
    const int centre_x =
        (text.Box.Left + text.Box.Right + 1) * grid.Across() / (2 * screen.Width());
    const int left =
        std::clamp(centre_x - width / 2, shape.Across, grid.Across() - shape.Across - width);
    const int cap_height = kCellFontCapRows * pixel_height;
    const int height = (HasDescenders(columns) ? kCellFontRows : kCellFontCapRows) * pixel_height;
    const int top = box_top - (cap_height - box_height) / 2;
    for (int shift = 0; shift <= cap_height; ++shift) {
        for (const int moved : {top - shift, top + shift}) {
            if (PartsFree(grid, left, moved, width, height)) {
                return GlyphPlace{left, moved, pixel_width, pixel_height};
            }
        }
    }
    return std::nullopt;
}

// Inks the parts under the glyphs' pixels in the text's colour; false when the text is not drawn
// in the font.
bool DrawInFont(const ScreenText& text, const Framebuffer& screen, PartGrid& grid,
                BlockShape shape) {
    const std::vector<FontColumn> columns = FontColumns(text.Characters);
    const std::optional<GlyphPlace> place = PlaceGlyphs(text, columns, screen, grid, shape);
    if (!place) {
        return false;
    }
    const auto count = static_cast<int>(columns.size());
    for (int i = 0; i < count; ++i) {
        const FontColumn& column = columns[static_cast<std::size_t>(i)];
        for (int row = 0; row < kCellFontRows; ++row) {
            if (!CellGlyphInk(column.Character, row, column.Column)) {
                continue;
            }
            const int top = place->Top + row * place->PixelHeight;
            const int left = place->Left + i * place->PixelWidth;
            for (int y = top; y < top + place->PixelHeight; ++y) {
                for (int x = left; x < left + place->PixelWidth; ++x) {
                    grid.At(x, y) = text.Colour;
                }
            }
        }
    }
    return true;
}

// A cell shows every inked part: where some part is background, all its ink takes the most
// frequent ink colour, so a line of another colour crossing the cell (the frame beside the band)
// keeps its shape; a cell with no background shows its two most frequent colours.
TerminalCell CellOf(const std::vector<std::uint8_t>& parts, BlockCharacters blocks) {
    std::array<int, kMostColours> counts{};
    for (std::uint8_t colour : parts) {
        ++counts[colour];
    }
    const auto ink = std::max_element(counts.begin() + 1, counts.end());
    if (*ink == 0) {
        return {};
    }
    const auto ink_colour = static_cast<std::uint8_t>(ink - counts.begin());
    const bool has_background = counts[0] > 0;
    counts[ink_colour] = -1;
    const auto paper_colour =
        has_background ? std::uint8_t{0}
                       : static_cast<std::uint8_t>(std::max_element(counts.begin(), counts.end()) -
                                                   counts.begin());
    unsigned bits = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (has_background ? parts[i] != 0 : parts[i] == ink_colour) {
            bits |= 1U << i;
        }
    }
    const char32_t glyph = BlockGlyph(blocks, bits);
    // A full block shows no paper; keeping it at the background lets neighbours share colours.
    return {glyph, ink_colour, glyph == U'\u2588' ? std::uint8_t{0} : paper_colour};
}

// Centres the characters on the cell under the centre of the text's box, one column each whatever
// their width in pixels. On a 640-pixel screen shown in 80 columns, five characters centred at x
// 320 start at column 40 - 2 = 38.
void PlaceText(const ScreenText& text, const Framebuffer& screen, CellPicture& picture) {
    const CellArea& area = picture.Area;
    const int centre_x = (text.Box.Left + text.Box.Right + 1) / 2;
    const int centre_y = (text.Box.Top + text.Box.Bottom) / 2;
    const int row = centre_y * area.Rows / screen.Height();
    if (row < 0 || row >= area.Rows) {
        return;
    }
    const int length = static_cast<int>(text.Characters.size());
    const int first = centre_x * area.Columns / screen.Width() - length / 2;
    for (int i = 0; i < length; ++i) {
        const int column = first + i;
        // Characters beyond either side are dropped one by one, while the rest keep their columns.
        if (column < 0 || column >= area.Columns) {
            continue;
        }
        const auto character =
            static_cast<unsigned char>(text.Characters[static_cast<std::size_t>(i)]);
        const char32_t glyph = character >= 32 && character <= 126 ? character : U' ';
        // Replaces the whole cell, with paper 0, so block graphics that were there do not show
        // behind the character.
        picture.Cells[CellIndex(row, column, area.Columns)] = {glyph, text.Colour, 0};
    }
}

}  // namespace

// Takes the full height first and falls back to the full width if that is too wide, then centres
// the area. With cells of unknown size, 24 rows by 80 columns give 24 * 2 * 4 / 3 = 64 columns
// from column 8; 40 rows would need 106, so 80 columns by 30 rows are used, from row 5.
CellArea PictureCells(int rows, int columns, int cell_pixel_width, int cell_pixel_height) {
    // Without a usable cell size, a cell is taken to be twice as high as it is wide.
    if (cell_pixel_width <= 0 || cell_pixel_height <= 0) {
        cell_pixel_width = 1;
        cell_pixel_height = 2;
    }
    CellArea area{0, 0, rows,
                  rows * cell_pixel_height * kPictureWidth / (kPictureHeight * cell_pixel_width)};
    if (area.Columns > columns) {
        area.Columns = columns;
        area.Rows =
            columns * cell_pixel_width * kPictureHeight / (kPictureWidth * cell_pixel_height);
    }
    area.Top = (rows - area.Rows) / 2;
    area.Left = (columns - area.Columns) / 2;
    return area;
}

CellArea BoundedPictureCells(int rows, int columns, int cell_pixel_width, int cell_pixel_height,
                             int most_rows, int most_columns) {
    const int used_rows = std::min(rows, most_rows);
    const int used_columns = std::min(columns, most_columns);
    CellArea area = PictureCells(used_rows, used_columns, cell_pixel_width, cell_pixel_height);
    area.Top += (rows - used_rows) / 2;
    area.Left += (columns - used_columns) / 2;
    return area;
}

CellPicture DrawInCells(const Framebuffer& screen, const std::vector<ScreenText>& texts,
                        const CellArea& area, BlockCharacters blocks) {
    const BlockShape shape = ShapeOf(blocks);
    PartGrid grid = PartsOfScreen(screen, texts, area, shape);
    std::vector<const ScreenText*> in_characters;
    for (const ScreenText& text : texts) {
        if (!DrawInFont(text, screen, grid, shape)) {
            in_characters.push_back(&text);
        }
    }
    CellPicture picture{
        area, std::vector<TerminalCell>(static_cast<std::size_t>(area.Rows * area.Columns))};
    std::vector<std::uint8_t> parts(static_cast<std::size_t>(shape.Across * shape.Down));
    for (int row = 0; row < area.Rows; ++row) {
        for (int column = 0; column < area.Columns; ++column) {
            for (int down = 0; down < shape.Down; ++down) {
                for (int across = 0; across < shape.Across; ++across) {
                    parts[CellIndex(down, across, shape.Across)] =
                        grid.At(column * shape.Across + across, row * shape.Down + down);
                }
            }
            picture.Cells[CellIndex(row, column, area.Columns)] = CellOf(parts, blocks);
        }
    }
    for (const ScreenText* text : in_characters) {
        PlaceText(*text, screen, picture);
    }
    return picture;
}

std::string CellChanges(const CellPicture* shown, const CellPicture& wanted,
                        const CellSequences& sequences, const TerminalFacts& terminal) {
    // Without a previous picture of the same area, cells cannot be compared by position and all of
    // them are written.
    const bool all = shown == nullptr || !(shown->Area == wanted.Area);
    const CellArea& area = wanted.Area;
    std::string out;
    // -1 matches no position or colour, so the first cell written sends both a cursor move and its
    // colours; nothing is assumed about how the terminal was left.
    int cursor_row = -1;
    int cursor_column = -1;
    int ink = -1;
    int paper = -1;
    for (int row = 0; row < area.Rows; ++row) {
        for (int column = 0; column < area.Columns; ++column) {
            const TerminalCell& cell = wanted.At(row, column);
            if (!all && shown->At(row, column) == cell) {
                continue;
            }
            const int terminal_row = area.Top + row;
            const int terminal_column = area.Left + column;
            // Writing this cell would make such a terminal scroll and shift the whole picture, so
            // it is left as it is, even in a full redraw.
            if (terminal.BottomRightScrolls && terminal_row == terminal.Rows - 1 &&
                terminal_column == terminal.Columns - 1) {
                continue;
            }
            // Writing a character moves the cursor one column on, so a run of adjacent changed
            // cells needs just one move, at its start.
            if (terminal_row != cursor_row || terminal_column != cursor_column) {
                out += sequences.CursorTo(terminal_row, terminal_column);
            }
            // A blank shows only its paper, a full block only its ink.
            const bool needs_ink = cell.Glyph != U' ' && ink != cell.Ink;
            const bool needs_paper = cell.Glyph != U'\u2588' && paper != cell.Paper;
            if (needs_ink || needs_paper) {
                // The colour that cannot be seen keeps its current value, which can save a later
                // change: a blank on paper 1 after ink 7 sends 7 and 1, and a following character
                // in 7 on 1 then needs no colours at all.
                ink = cell.Glyph == U' ' && ink >= 0 ? ink : cell.Ink;
                paper = cell.Glyph == U'\u2588' && paper >= 0 ? paper : cell.Paper;
                out += sequences.Colours(static_cast<std::uint8_t>(ink),
                                         static_cast<std::uint8_t>(paper));
            }
            AppendUtf8(cell.Glyph, out);
            cursor_row = terminal_row;
            cursor_column = terminal_column + 1;
            if (cursor_column >= terminal.Columns) {
                cursor_row = -1;  // where the terminal puts it after the last column varies
            }
        }
    }
    return out;
}

}  // namespace platform::graphics
