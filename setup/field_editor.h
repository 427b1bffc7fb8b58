#pragma once

// The keyboard editor that reads one field of the setup form.

#include <cstdint>

// The key code that stands for "nothing to handle".
inline constexpr std::uint8_t KeySentinel = 2;

// Reads one field from the keyboard into Entries.FieldBuffer, at most Entries.FieldLimit
// characters, echoing at the cursor in the current colour. Ends on Enter (not echoed) with the
// trailing blanks removed. Ctrl-C or Ctrl-Break ends the whole program with exit code 0.
void EditField();
