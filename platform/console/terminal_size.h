#pragma once

// The size of the terminal that standard output writes to.

#include <optional>

namespace platform {

struct TerminalSize {
    int Columns = 0;
    int Rows = 0;
};

// None when standard output is no terminal, or a terminal that reports no size (serial lines, some
// emulators at start-up).
std::optional<TerminalSize> OutputTerminalSize();

// False only when standard output is a terminal smaller than `least_columns` by `least_rows`;
// output that is not a terminal (a pipe, a file) always fits.
bool TerminalFits(int least_columns, int least_rows);

}  // namespace platform
