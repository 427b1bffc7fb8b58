#pragma once

// The lines for standard error that wait while the terminal shows a picture (WriteErrorLine in
// console.h). Only this folder sees it.

namespace platform {

// The terminal is lent to a picture: from now on, lines for standard error are kept when standard
// error is that terminal.
void HoldErrorLines();
// The terminal has been given back at the program's end: the lines kept are written, and later
// ones go out at once.
void WriteHeldErrorLines();

}  // namespace platform
