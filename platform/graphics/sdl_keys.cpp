#include "platform/graphics/sdl_keys.h"

#include "platform/console/control_codes.h"

namespace platform::graphics {
namespace {

struct ExtendedKey {
    SDL_Keycode Key;
    std::uint8_t ScanCode;
};

constexpr ExtendedKey kExtendedKeys[] = {
    {SDLK_UP, 72},   {SDLK_DOWN, 80},   {SDLK_LEFT, 75},     {SDLK_RIGHT, 77},  {SDLK_HOME, 71},
    {SDLK_END, 79},  {SDLK_PAGEUP, 73}, {SDLK_PAGEDOWN, 81}, {SDLK_INSERT, 82}, {SDLK_DELETE, 83},
    {SDLK_F1, 59},   {SDLK_F2, 60},     {SDLK_F3, 61},       {SDLK_F4, 62},     {SDLK_F5, 63},
    {SDLK_F6, 64},   {SDLK_F7, 65},     {SDLK_F8, 66},       {SDLK_F9, 67},     {SDLK_F10, 68},
    {SDLK_F11, 133}, {SDLK_F12, 134},
};

constexpr std::uint8_t kShiftTabScanCode = 15;

KeyStroke Character(std::uint8_t code) {
    return {KeyStroke::Kind::Character, code};
}

}  // namespace

KeyStroke TranslateKeyDown(SDL_Keycode key, SDL_Scancode scan, std::uint16_t modifiers) {
    const bool control = (modifiers & KMOD_CTRL) != 0;
    const bool alt = (modifiers & KMOD_ALT) != 0;
    if (scan == SDL_SCANCODE_PAUSE) {
        return control ? KeyStroke{KeyStroke::Kind::Break, control_code::kCtrlC} : KeyStroke{};
    }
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
                       ? KeyStroke{KeyStroke::Kind::Extended, kShiftTabScanCode}
                       : Character(control_code::kTab);
        default:
            break;
    }
    for (const ExtendedKey& extended : kExtendedKeys) {
        if (extended.Key == key) {
            return {KeyStroke::Kind::Extended, extended.ScanCode};
        }
    }
    return {};
}

std::vector<std::uint8_t> TranslateTextInput(std::string_view utf8) {
    std::vector<std::uint8_t> codes;
    for (char byte : utf8) {
        const auto code = static_cast<std::uint8_t>(byte);
        // Bytes of multi-byte characters all have the top bit set, so they drop out here too.
        if (code >= 32 && code < 127) {
            codes.push_back(code);
        }
    }
    return codes;
}

}  // namespace platform::graphics
