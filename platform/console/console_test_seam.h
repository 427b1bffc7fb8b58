#pragma once

// Lets tests run the programs' console code with scripted keys and a fake clock, and read back
// the 80x25 cells instead of a terminal.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/time/time_source.h"

namespace platform::testing {

struct Cell {
    std::uint8_t Character = ' ';
    std::uint8_t Attribute = 7;
};

// Replaces the console with an in-memory screen (cleared, attribute 7, cursor at 1, 1, break
// check on) and the clock with `clock`; keys come only from the script below.
void UseTestConsole(FakeTimeSource& clock);
// Goes back to the console StartConsole chose.
void StopTestConsole();

// Keys delivered in order to ReadKey/KeyPressed; `after` delays them on the fake clock from now.
void QueueKeys(std::string_view codes);
void QueueKeysAfter(std::chrono::nanoseconds after, std::string_view codes);
void QueueBreak();

Cell CellAt(int column, int row);
// The 80 characters of a row, as written (codes as bytes).
std::string RowText(int row);
int BellCount();

}  // namespace platform::testing
