#pragma once

// The console's terminal lent to a display that draws a picture on it. The console stays the one
// writer to the terminal: while the terminal is lent, the console's own screen is kept but not
// shown, and at each flush, resize or return from a stop the console asks the painter for what to
// send. Taking the terminal back clears it and shows the console's screen again.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr int kDirectColours = 1 << 24;

struct TerminalRgb {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
    bool operator==(const TerminalRgb&) const = default;
};

// Which characters draw blocks of pixels in this terminal's font.
enum class BlockCharacters {
    Ascii,       // none: '#' for ink
    HalfBlocks,  // upper and lower half, full block (code page 437's, so every console font)
    Quadrants,   // 2 by 2 (Unicode's block elements)
    Sextants     // 2 by 3 (Unicode's legacy computing symbols)
};

// What the terminal can show, as its description and its answers say.
struct TerminalFacts {
    int Rows = 0;
    int Columns = 0;
    int PixelWidth = 0;  // of all the cells together; 0 when the terminal reports none
    int PixelHeight = 0;
    int Colours = 8;  // 8, 16, 256 or kDirectColours
    BlockCharacters Blocks = BlockCharacters::Ascii;
    bool Sixel = false;               // answers that it shows sixel pictures
    bool KittyGraphics = false;       // answers the kitty graphics protocol's query
    bool BottomRightScrolls = false;  // writing the last cell scrolls the screen
};

class TerminalCanvas {
  public:
    virtual ~TerminalCanvas() = default;
    virtual TerminalFacts Facts() const = 0;
    // The string that moves the cursor to the cell, counted from 0, 0 at the top left.
    virtual std::string CursorTo(int row, int column) const = 0;
    // The string that sets the colours for the characters that follow.
    virtual std::string Colours(TerminalRgb ink, TerminalRgb paper) const = 0;
};

class TerminalPainter {
  public:
    virtual ~TerminalPainter() = default;
    // What to send now: only what changed since the last call, or everything when `whole` (the
    // terminal was just cleared).
    virtual std::string Paint(const TerminalCanvas& canvas, bool whole) = 0;
};

// The terminal the console would lend, when it has one.
std::optional<TerminalFacts> LendableTerminal();
// Lends the terminal to `painter` until TakeBackTerminal; false when the console has none. The
// first lending asks the terminal what it can show (with a short timeout).
bool LendTerminal(TerminalPainter& painter);
void TakeBackTerminal();

}  // namespace platform
