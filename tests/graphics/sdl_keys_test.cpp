// The key codes the window gives for SDL's key events.

#include "platform/graphics/sdl_keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using platform::DecodedKey;
using platform::graphics::TranslateKeyDown;
using platform::graphics::TranslateTextInput;
using Kind = platform::KeyKind;

// Passes SDL key values and UTF-8 text straight to TranslateKeyDown and TranslateTextInput, with
// no window or event loop, and compares the resulting codes. The two functions share the keyboard
// between them: key-down events give control characters, extended keys and Break, while a plain
// letter gives Kind::None there because it arrives as text input. Text input comes back as code
// page bytes, without the characters that have none.
TEST(SdlKeysTest, KeysDownGiveTheirCodes) {
    struct Row {
        const char* Name;
        SDL_Keycode Key;
        SDL_Scancode Scan;
        std::uint16_t Modifiers;
        Kind Type;
        // Compared only when Type is not Kind::None; the 0 in those rows is a filler.
        std::uint8_t Code;
    };
    // A Ctrl-letter's code is its place in the alphabet, so C gives 3 and Z gives 26, with either
    // Ctrl key. Ctrl-Break also carries 3, and only its Kind separates it from Ctrl-C. Modifiers
    // can change the kind as well: Tab is character 9, but with Shift it is extended code 15.
    // Extended codes are not one continuous run: F1 to F10 end at 68, while F11 and F12 are 133
    // and 134.
    const Row rows[] = {
        {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, 0, Kind::Character, 13},
        {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0, Kind::Character, 13},
        {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, Kind::Character, 8},
        {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, Kind::Character, 27},
        {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, 0, Kind::Character, 9},
        {"Shift-Tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT, Kind::Extended, 15},
        {"Ctrl-A", SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL, Kind::Character, 1},
        {"Ctrl-C", SDLK_c, SDL_SCANCODE_C, KMOD_RCTRL, Kind::Character, 3},
        {"Ctrl-Z", SDLK_z, SDL_SCANCODE_Z, KMOD_LCTRL, Kind::Character, 26},
        {"Ctrl-Break", SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_LCTRL, Kind::Break, 3},
        {"Pause alone", SDLK_PAUSE, SDL_SCANCODE_PAUSE, 0, Kind::None, 0},
        {"Up", SDLK_UP, SDL_SCANCODE_UP, 0, Kind::Extended, 72},
        {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, 0, Kind::Extended, 80},
        {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, 0, Kind::Extended, 75},
        {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0, Kind::Extended, 77},
        {"Home", SDLK_HOME, SDL_SCANCODE_HOME, 0, Kind::Extended, 71},
        {"End", SDLK_END, SDL_SCANCODE_END, 0, Kind::Extended, 79},
        {"PgUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0, Kind::Extended, 73},
        {"PgDn", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, Kind::Extended, 81},
        {"Ins", SDLK_INSERT, SDL_SCANCODE_INSERT, 0, Kind::Extended, 82},
        {"Del", SDLK_DELETE, SDL_SCANCODE_DELETE, 0, Kind::Extended, 83},
        {"F1", SDLK_F1, SDL_SCANCODE_F1, 0, Kind::Extended, 59},
        {"F10", SDLK_F10, SDL_SCANCODE_F10, 0, Kind::Extended, 68},
        {"F11", SDLK_F11, SDL_SCANCODE_F11, 0, Kind::Extended, 133},
        {"F12", SDLK_F12, SDL_SCANCODE_F12, 0, Kind::Extended, 134},
        {"a letter comes as text", SDLK_a, SDL_SCANCODE_A, 0, Kind::None, 0},
        {"Shift alone", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, Kind::None, 0},
        {"Ctrl alone", SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL, Kind::None, 0},
        {"Ctrl-Alt-A is no control code", SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL | KMOD_LALT,
         Kind::None, 0},
    };
    for (const Row& row : rows) {
        const DecodedKey stroke = TranslateKeyDown(row.Key, row.Scan, row.Modifiers);
        EXPECT_EQ(stroke.Kind, row.Type) << row.Name;
        if (row.Type != Kind::None) {
            EXPECT_EQ(stroke.Code, row.Code) << row.Name;
        }
    }
}

TEST(SdlKeysTest, TextInputKeepsPrintableAsciiAndCodePageCharacters) {
    // The space and the tilde are the first and last printable ASCII characters, 0x20 and 0x7E, so
    // both ends of the range are covered.
    EXPECT_EQ(TranslateTextInput("aZ 9~"), (std::vector<std::uint8_t>{'a', 'Z', ' ', '9', '~'}));
    // é is code 130 of the code page; the euro sign has no code there.
    EXPECT_EQ(TranslateTextInput("\xc3\xa9x\xe2\x82\xac"), (std::vector<std::uint8_t>{130, 'x'}));
    // DEL is a valid single UTF-8 byte just above the tilde, but it is not printable, so the
    // result is empty rather than holding 127.
    EXPECT_TRUE(TranslateTextInput("\x7f").empty());
}

}  // namespace
