#pragma once

// The clock program from start to end, for the build's display profile.

#include "clock/display_profile.h"

// Reads the command line that SetCommandLine kept and CommandLineProblem found good.
[[noreturn]] void RunStationClock(const DisplayProfile& profile);

// Consumes the key that ended the loop (both codes of an extended key), leaves graphics and gives
// back the text screen of the program's start, cleared, in light grey on black.
void EndClockDisplay();
