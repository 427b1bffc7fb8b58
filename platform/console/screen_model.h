#pragma once

// The 80x25 cells that the console shows: the one truth of what is on the screen, whichever way
// it is shown.

#include <array>
#include <bitset>
#include <cstdint>

#include "platform/console/console.h"

namespace platform {

struct ScreenCell {
    std::uint8_t Character = ' ';
    std::uint8_t Attribute = 7;
};

class ScreenModel {
  public:
    // Blanks every cell in the current attribute and moves the cursor to 1, 1.
    void Clear();
    // Takes one written code at the cursor; returns true for the bell, which changes no cell.
    bool Put(std::uint8_t code);
    // Positions off the screen are ignored.
    void MoveTo(int column, int row);

    int Column() const { return column_; }
    int Row() const { return row_; }
    std::uint8_t Attribute() const { return attribute_; }
    void SetAttribute(std::uint8_t attribute) { attribute_ = attribute; }
    const ScreenCell& At(int column, int row) const;

    // The row where output that follows the program's starts on a line of its own: the row below
    // the lowest that shows anything, or below the cursor when it stands after some of its row;
    // from 1, and kScreenRows + 1 when that is below the screen.
    int FreshLineRow() const;

    // Rows changed since the last call (bit 0 is row 1), for backends that redraw by row.
    std::bitset<kScreenRows> TakeChangedRows();
    // Whether the screen was cleared since the last call (a new model counts as cleared), for
    // backends that show the cells on a larger surface, whose rest must be blanked too.
    bool TakeCleared();

  private:
    void LineFeed();
    void ScrollUp();

    std::array<std::array<ScreenCell, kScreenColumns>, kScreenRows> cells_{};
    int column_ = 1;
    int row_ = 1;
    std::uint8_t attribute_ = 7;
    std::bitset<kScreenRows> changed_rows_{};
    bool cleared_ = true;
};

}  // namespace platform
