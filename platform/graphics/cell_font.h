#pragma once

// A bitmap font for the large texts of the screen in a terminal's block characters. A stroked
// text brought down to a few blocks loses its thin strokes (a 6 reads as an 8, a colon as a
// semicolon); these glyphs are drawn for so few pixels, so every character stays itself.

namespace platform::graphics {

// Rows from the capitals' top down to the baseline, and below it.
inline constexpr int kCellFontCapRows = 7;
inline constexpr int kCellFontDescenderRows = 2;
inline constexpr int kCellFontRows = kCellFontCapRows + kCellFontDescenderRows;
// Blank columns after each glyph.
inline constexpr int kCellFontGap = 1;

// The glyph's width in columns, without the gap; characters outside 32..126 are blanks.
int CellGlyphWidth(char character);

// Whether the glyph has ink at `row` (0 the capitals' top) and `column`.
bool CellGlyphInk(char character, int row, int column);

}  // namespace platform::graphics
