#pragma once

// Stops the program after a failed file or console operation: one line
// "Runtime error NNN at XXXX:XXXX." at the console's cursor, and the error number as exit code.
// Nothing else is shown; the program's own shutdown steps do not run (the terminal is still
// given back in its normal mode).

#include <cstdint>

#include "lib/stnutil/bounded_text.h"

// Where a failure happened: which unit (segment) and which step in it (offset). Each unit that
// reports failures owns one segment, so the line tells which call failed:
//   0x0010 station file load, 0x0011 station file save, 0x0012 setup program's keyboard.
struct ErrorPlace {
    std::uint16_t Segment = 0;
    std::uint16_t Offset = 0;
};

// The report's line without its line end; `error_number` is from 0 to 255.
Text RuntimeErrorLine(int error_number, ErrorPlace place);

[[noreturn]] void RuntimeErrorReport(int error_number, ErrorPlace place);

// The system's error number for an operating-system error code (errno).
int ErrorNumberFromErrno(int os_error);
