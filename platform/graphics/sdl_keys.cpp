/*
 * Turns SDL key presses and text input into the programs' own key codes. The two functions divide
 * the keyboard between them: TranslateKeyDown answers for control, editing, cursor and function
 * keys and gives an empty DecodedKey for the rest, while TranslateTextInput decodes UTF-8 text and
 * keeps the printable codes. Neither holds state between calls.
 */
#include "platform/graphics/sdl_keys.h"

#include <SDL.h>

#include "platform/console/control_codes.h"
#include "platform/console/scan_codes.h"

namespace platform::graphics {
namespace {

using platform::DecodedKey;
using platform::KeyKind;

struct ExtendedKey {
    SDL_Keycode Key;
    std::uint8_t ScanCode;
};

// F11 and F12 are listed here because the arithmetic in TranslateKeyDown ends at F10.
constexpr ExtendedKey kExtendedKeys[] = {
    {SDLK_UP, scan_code::kUp},         {SDLK_DOWN, scan_code::kDown},
    {SDLK_LEFT, scan_code::kLeft},     {SDLK_RIGHT, scan_code::kRight},
    {SDLK_HOME, scan_code::kHome},     {SDLK_END, scan_code::kEnd},
    {SDLK_PAGEUP, scan_code::kPageUp}, {SDLK_PAGEDOWN, scan_code::kPageDown},
    {SDLK_INSERT, scan_code::kInsert}, {SDLK_DELETE, scan_code::kDelete},
    {SDLK_F11, scan_code::kF11},       {SDLK_F12, scan_code::kF12},
};

DecodedKey Character(std::uint8_t code) {
    return {KeyKind::Character, code};
}

}  // namespace

DecodedKey TranslateKeyDown(std::int32_t key, int scan, std::uint16_t modifiers) {
    const bool control = (modifiers & KMOD_CTRL) != 0;
    const bool alt = (modifiers & KMOD_ALT) != 0;
    // Pause is told by its scan code, whatever key code comes with it, so it is settled before the
    // key code tests.
    if (scan == SDL_SCANCODE_PAUSE) {
        return control ? DecodedKey{KeyKind::Break, control_code::kCtrlC} : DecodedKey{};
    }
    // Ctrl+C gives 'c' - 'a' + 1 = 3. SDL's letter key codes ignore Shift, so Ctrl+Shift+C gives 3
    // too; with Alt also held, a letter falls through to the empty result.
    if (control && !alt && key >= SDLK_a && key <= SDLK_z) {
        return Character(static_cast<std::uint8_t>(key - SDLK_a + 1));
    }
    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Character(control_code::kEnter);
        case SDLK_BACKSPACE:
            return Character(control_code::kBackspace);
        case SDLK_ESCAPE:
            return Character(control_code::kEscape);
        case SDLK_TAB:
            return (modifiers & KMOD_SHIFT) != 0
                       ? DecodedKey{KeyKind::Extended, scan_code::kBackTab}
                       : Character(control_code::kTab);
        default:
            break;
    }
    // F1..F10 are consecutive in both numberings.
    if (key >= SDLK_F1 && key <= SDLK_F10) {
        return {KeyKind::Extended, static_cast<std::uint8_t>(scan_code::kF1 + (key - SDLK_F1))};
    }
    for (const ExtendedKey& extended : kExtendedKeys) {
        if (extended.Key == key) {
            return {KeyKind::Extended, extended.ScanCode};
        }
    }
    return {};
}

std::vector<std::uint8_t> TranslateTextInput(std::string_view utf8) {
    std::vector<std::uint8_t> codes;
    // One decoder takes the whole text, since a UTF-8 character may span several bytes; being
    // local, it carries nothing unfinished into the next event.
    platform::StreamKeyDecoder decoder(true);
    for (char byte : utf8) {
        const platform::DecodedKey key = decoder.Decode(static_cast<std::uint8_t>(byte));
        // Control codes come as key events instead; characters without a code page code drop out.
        if (key.Kind == platform::KeyKind::Character && key.Code >= 32 && key.Code != 127) {
            codes.push_back(key.Code);
        }
    }
    return codes;
}

}  // namespace platform::graphics
