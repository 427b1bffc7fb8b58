#pragma once

// What a key pressed in the window means to the programs: their key codes from SDL's key events.
// The values are SDL's key code, scan code and modifier bits, as plain integers, so that only the
// window's own source sees SDL's headers.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/input/key_decoding.h"

namespace platform::graphics {

// A key going down. Printable characters come as text input instead, so they give None here,
// as do modifier keys alone.
platform::DecodedKey TranslateKeyDown(std::int32_t key, int scan, std::uint16_t modifiers);

// The characters of a text input event that the programs can take: printable ASCII and the
// characters of code page 437, as their codes.
std::vector<std::uint8_t> TranslateTextInput(std::string_view utf8);

}  // namespace platform::graphics
