#include "platform/graphics/terminal_cells.h"

#include <algorithm>
#include <array>

#include "platform/input/cp437.h"

namespace platform::graphics {
namespace {

// The screen's width to height as the period monitors showed every mode.
constexpr int kPictureWidth = 4;
constexpr int kPictureHeight = 3;
constexpr int kMostColours = 16;
constexpr int kCharacterRowsAtMost = 2;
// Inside a large text, a part of a cell shows ink when more than this share of it is inked.
constexpr int kLargeTextInkShare = 12;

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
    constexpr std::array<char32_t, 4> kHalves = {U' ', U'\u2580', U'\u2584', U'\u2588'};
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
            return static_cast<char32_t>(0x1FB00 + parts - 1 - (parts > kLeftColumn ? 1 : 0) -
                                         (parts > kRightColumn ? 1 : 0));
        case BlockCharacters::Ascii:
            break;
    }
    return parts != 0 ? U'#' : U' ';
}

// The most frequent colour of one part of a cell among its pixels, the background (0) when none
// has ink; pixels under texts shown as characters do not count. Inside a large text a part needs
// a share of ink, so the font's parallel strokes do not run together into blobs.
std::uint8_t PartColour(const Framebuffer& screen, const PixelRect& part,
                        const std::vector<PixelRect>& hidden, const std::vector<PixelRect>& large) {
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
                std::any_of(hidden.begin(), hidden.end(),
                            [x, y](const PixelRect& ink) { return ink.Contains(x, y); });
            if (!under_text) {
                ++counts[colour];
            }
        }
    }
    const auto most = std::max_element(counts.begin() + 1, counts.end());
    const bool in_large_text =
        std::any_of(large.begin(), large.end(),
                    [&part](const PixelRect& ink) { return !Intersection(ink, part).Empty(); });
    const int least = in_large_text ? part.Width() * part.Height() / kLargeTextInkShare : 0;
    return *most > least ? static_cast<std::uint8_t>(most - counts.begin()) : 0;
}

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
    counts[ink_colour] = -1;
    const auto paper_colour =
        static_cast<std::uint8_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
    unsigned bits = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i] == ink_colour) {
            bits |= 1U << i;
        }
    }
    const char32_t glyph = BlockGlyph(blocks, bits);
    // A full block shows no paper; keeping it at the background lets neighbours share colours.
    return {glyph, ink_colour, glyph == U'\u2588' ? std::uint8_t{0} : paper_colour};
}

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
        if (column < 0 || column >= area.Columns) {
            continue;
        }
        const auto character =
            static_cast<unsigned char>(text.Characters[static_cast<std::size_t>(i)]);
        const char32_t glyph = character >= 32 && character <= 126 ? character : U' ';
        picture.Cells[CellIndex(row, column, area.Columns)] = {glyph, text.Colour, 0};
    }
}

}  // namespace

CellArea PictureCells(int rows, int columns, int cell_pixel_width, int cell_pixel_height) {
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

bool ShownAsCharacters(const ScreenText& text, const Framebuffer& screen, const CellArea& area) {
    return text.Box.Height() * area.Rows < kCharacterRowsAtMost * screen.Height();
}

CellPicture DrawInCells(const Framebuffer& screen, const std::vector<ScreenText>& texts,
                        const CellArea& area, BlockCharacters blocks) {
    CellPicture picture{
        area, std::vector<TerminalCell>(static_cast<std::size_t>(area.Rows * area.Columns))};
    std::vector<PixelRect> hidden;
    std::vector<PixelRect> large;
    for (const ScreenText& text : texts) {
        (ShownAsCharacters(text, screen, area) ? hidden : large).push_back(text.Ink);
    }
    const BlockShape shape = ShapeOf(blocks);
    const int parts_across = area.Columns * shape.Across;
    const int parts_down = area.Rows * shape.Down;
    std::vector<std::uint8_t> parts(static_cast<std::size_t>(shape.Across * shape.Down));
    for (int row = 0; row < area.Rows; ++row) {
        for (int column = 0; column < area.Columns; ++column) {
            for (int down = 0; down < shape.Down; ++down) {
                for (int across = 0; across < shape.Across; ++across) {
                    const int part_x = column * shape.Across + across;
                    const int part_y = row * shape.Down + down;
                    const PixelRect part{part_x * screen.Width() / parts_across,
                                         part_y * screen.Height() / parts_down,
                                         (part_x + 1) * screen.Width() / parts_across - 1,
                                         (part_y + 1) * screen.Height() / parts_down - 1};
                    parts[CellIndex(down, across, shape.Across)] =
                        part.Empty() ? 0 : PartColour(screen, part, hidden, large);
                }
            }
            picture.Cells[CellIndex(row, column, area.Columns)] = CellOf(parts, blocks);
        }
    }
    for (const ScreenText& text : texts) {
        if (ShownAsCharacters(text, screen, area)) {
            PlaceText(text, screen, picture);
        }
    }
    return picture;
}

std::string CellChanges(const CellPicture* shown, const CellPicture& wanted,
                        const CellSequences& sequences, const TerminalFacts& terminal) {
    const bool all = shown == nullptr || !(shown->Area == wanted.Area);
    const CellArea& area = wanted.Area;
    std::string out;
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
            if (terminal.BottomRightScrolls && terminal_row == terminal.Rows - 1 &&
                terminal_column == terminal.Columns - 1) {
                continue;
            }
            if (terminal_row != cursor_row || terminal_column != cursor_column) {
                out += sequences.CursorTo(terminal_row, terminal_column);
            }
            // A blank shows only its paper, a full block only its ink.
            const bool needs_ink = cell.Glyph != U' ' && ink != cell.Ink;
            const bool needs_paper = cell.Glyph != U'\u2588' && paper != cell.Paper;
            if (needs_ink || needs_paper) {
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
