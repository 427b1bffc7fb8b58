#pragma once

// The small routines both programs share: text cleaning, the file test, console colours and bell.
// Every routine has a result for every input; arguments out of range are brought into range.

#include <cstdint>

#include "base/bounded_text.h"

// Upper-cases a to z of the first 250 characters; the rest of the text is dropped.
Text UpperCase(const Text& text);
// Count copies (at most 250) of a character; a code outside 0-255 becomes '?'.
Text Replicate(std::uint16_t count, std::int16_t character_code);
// Remove trailing or leading blanks (code 32 only).
Text TrimRight(const Text& text);
Text TrimLeft(const Text& text);
// Removes both.
Text Trim(const Text& text);
// The piece from the 1-based position `start` of `count` characters, clamped to the text.
Text MidStr(const Text& text, std::int16_t start, std::int16_t count);
Text LeftStr(const Text& text, std::int16_t count);
// Whether the named file (first 79 characters) can be opened for reading; never reports a failure.
bool FileExists(const Text& file_name);
// Sets the console's TextAttribute; a call with an argument out of range changes nothing.
void SetColors(std::int16_t foreground, std::int16_t background, std::int16_t third_value);
// Sounds the console bell, leaving the cursor where it is.
void Beep();

struct ParsedInteger {
    std::int32_t Value = 0;
    bool Valid = false;
};

// The one text-to-integer parse of the system: optional blanks, sign, decimal or $hexadecimal.
// A failed parse gives the value 0.
ParsedInteger ParseInteger(const Text& text);
