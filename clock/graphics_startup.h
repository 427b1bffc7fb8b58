#pragma once

// Opens the build's graphics mode, or ends the program with a one-line message and exit code 1.

#include "base/bounded_text.h"
#include "clock/display_profile.h"

// Keeps the start-up text mode, registers every driver and font, detects the display and opens
// the profile's mode. Returns only with graphics open.
void StartGraphics(const DisplayProfile& profile);

// Writes "<name>: <the kernel's message>" and ends the program with exit code 1.
[[noreturn]] void AbortGraphics(const Text& name);
