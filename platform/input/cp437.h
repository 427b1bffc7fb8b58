#pragma once

// The display adapter's character set (code page 437): every code 0-255 has a glyph.

#include <cstdint>
#include <optional>

namespace platform {

// The Unicode character that shows the glyph of `code`.
char32_t Cp437ToUnicode(std::uint8_t code);
// The code whose glyph `character` is, for characters at or above U+0080; none when the code page
// has no such glyph.
std::optional<std::uint8_t> UnicodeToCp437(char32_t character);

}  // namespace platform
