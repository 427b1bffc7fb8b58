#include "setup/terminal_size.h"

#include <sys/ioctl.h>
#include <unistd.h>

bool TerminalFits(int columns, int rows) {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) {
        return true;
    }
    // Some terminals (serial lines, some emulators at start-up) report no size at all.
    if (size.ws_col == 0 || size.ws_row == 0) {
        return true;
    }
    return size.ws_col >= columns && size.ws_row >= rows;
}
