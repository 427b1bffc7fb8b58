#pragma once

// What a key pressed in the window means to the programs: their key codes from SDL's key events.

#include <SDL.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/input/key_decoding.h"

namespace platform::graphics {

// A key going down. Printable characters come as text input instead, so they give None here,
// as do modifier keys alone.
platform::DecodedKey TranslateKeyDown(SDL_Keycode key, SDL_Scancode scan, std::uint16_t modifiers);

// The characters of a text input event that the programs can take: printable ASCII and the
// characters of code page 437, as their codes.
std::vector<std::uint8_t> TranslateTextInput(std::string_view utf8);

}  // namespace platform::graphics
