/*
 * Keeps a grid of character and attribute cells with a cursor, fed one code at a time. Put stores
 * a cell and advances the cursor, going through LineFeed and, on the last row, ScrollUp. Each
 * change of cells marks its rows, and the Take calls hand those marks over and reset them, so one
 * reader gets each change once. Cursor moves mark nothing.
 */
#include "platform/console/screen_model.h"

#include <algorithm>
#include <cstddef>

#include "base/control_codes.h"

namespace platform {

using namespace control_code;

namespace {

// Positions count from 1 and the arrays from 0. Nothing is checked here, so 0 would wrap to a huge
// index.
std::size_t Index(int position) {
    return static_cast<std::size_t>(position - 1);
}

}  // namespace

void ScreenModel::Clear() {
    for (auto& row : cells_) {
        row.fill(ScreenCell{' ', attribute_});
    }
    column_ = 1;
    row_ = 1;
    changed_rows_.set();
    cleared_ = true;
}

bool ScreenModel::Put(std::uint8_t code) {
    switch (code) {
        case kBell:
            return true;
        case kBackspace:
            if (column_ > 1) {
                --column_;
            }
            return false;
        case kCarriageReturn:
            column_ = 1;
            return false;
        case kLineFeed:
            LineFeed();
            return false;
        default:
            break;
    }
    cells_[Index(row_)][Index(column_)] = ScreenCell{code, attribute_};
    // Marked before the cursor moves on, while row_ still names the row written.
    changed_rows_.set(Index(row_));
    // The cursor wraps at once, as the display adapter's own text output does.
    if (column_ == kScreenColumns) {
        column_ = 1;
        LineFeed();
    } else {
        ++column_;
    }
    return false;
}

void ScreenModel::MoveTo(int column, int row) {
    if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) {
        return;
    }
    column_ = column;
    row_ = row;
}

const ScreenCell& ScreenModel::At(int column, int row) const {
    return cells_[Index(row)][Index(column)];
}

std::bitset<kScreenRows> ScreenModel::TakeChangedRows() {
    const auto changed = changed_rows_;
    changed_rows_.reset();
    return changed;
}

bool ScreenModel::TakeCleared() {
    const bool cleared = cleared_;
    cleared_ = false;
    return cleared;
}

void ScreenModel::LineFeed() {
    if (row_ < kScreenRows) {
        ++row_;
    } else {
        ScrollUp();
    }
}

void ScreenModel::ScrollUp() {
    for (std::size_t row = 1; row < cells_.size(); ++row) {
        cells_[row - 1] = cells_[row];
    }
    // The new bottom row takes the current attribute, so a background colour set earlier fills it.
    cells_.back().fill(ScreenCell{' ', attribute_});
    changed_rows_.set();
}

int ScreenModel::FreshLineRow() const {
    constexpr std::uint8_t kBackgroundBits = 0x70;
    const auto shows_something = [](const ScreenCell& cell) {
        return (cell.Character != ' ' && cell.Character != 0) ||
               (cell.Attribute & kBackgroundBits) != 0;
    };
    // Rows above this one count as used unseen. With the cursor at column 1 of row 5 and nothing
    // below, the result is 5; text in row 10 makes it 11.
    int last = column_ > 1 ? row_ : row_ - 1;
    for (int row = kScreenRows; row > last; --row) {
        const auto& cells = cells_[static_cast<std::size_t>(row - 1)];
        if (std::any_of(cells.begin(), cells.end(), shows_something)) {
            last = row;
            break;
        }
    }
    return last + 1;
}

}  // namespace platform
