#pragma once

// The display adapter's character set (code page 437): every code 0-255 has a glyph.

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The Unicode character that shows the glyph of `code`.
char32_t Cp437ToUnicode(std::uint8_t code);
// The code whose glyph `character` is, for characters at or above U+0080; none when the code page
// has no such glyph.
std::optional<std::uint8_t> UnicodeToCp437(char32_t character);
// Appends `character` to `out` in UTF-8, as terminals take it.
void AppendUtf8(char32_t character, std::string& out);

}  // namespace platform
