#pragma once

// The clock program from start to end, for the build's display profile.

#include "clock/display_profile.h"

// A timer or rig option it cannot take ends it first, with a line on the standard error that starts with
// `program_name`, before the terminal or the screen is touched.
[[noreturn]] void RunStationClock(int argc, const char* const* argv, const char* program_name,
                                  const DisplayProfile& profile);

// Consumes the key that ended the loop (both codes of an extended key), leaves graphics and gives
// back the text screen of the program's start, cleared, in light grey on black.
void EndClockDisplay();
