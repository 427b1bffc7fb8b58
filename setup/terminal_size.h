#pragma once

// Whether the terminal the program writes to can show a screen of the given size.

// False only when standard output is a terminal smaller than `columns` by `rows`; output that is
// not a terminal (a pipe, a file) always fits.
bool TerminalFits(int columns, int rows);
