/*
 * Asks the system for standard output's size on every call and caches nothing; a zero in either
 * dimension counts as no size, and TerminalFits lets an unknown size pass.
 */
#include "platform/console/terminal_size.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {

std::optional<TerminalSize> OutputTerminalSize() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
        return std::nullopt;
    }
    return TerminalSize{size.ws_col, size.ws_row};
}

bool TerminalFits(int least_columns, int least_rows) {
    const std::optional<TerminalSize> size = OutputTerminalSize();
    return !size || (size->Columns >= least_columns && size->Rows >= least_rows);
}

}  // namespace platform
