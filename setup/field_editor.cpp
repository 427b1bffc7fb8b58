#include "setup/field_editor.h"

#include "lib/stnutil/text_routines.h"
#include "platform/console/console.h"
#include "setup/setup_entries.h"

namespace {

constexpr std::uint8_t kExtendedKeyPrefix = 0;
constexpr std::uint8_t kBreakKey = 3;
constexpr std::uint8_t kBellCode = 7;
constexpr std::uint8_t kBackspaceKey = 8;
constexpr std::uint8_t kEnterKey = 13;
constexpr std::uint8_t kDeleteKey = 127;
constexpr std::uint8_t kFirstCodePageCharacter = 128;

// The next key, or KeySentinel when none waits. KeyPressed sleeps on the OS until a key arrives
// (at most until the next whole second), so polling it does not keep a CPU core busy.
std::uint8_t TakeKey() {
    if (!KeyPressed()) {
        return KeySentinel;
    }
    std::uint8_t key = ReadKey();
    if (key == kExtendedKeyPrefix) {
        // Arrow and function keys do nothing; their second code must not count as a character.
        ReadKey();
        return KeySentinel;
    }
    return key;
}

// Codes 128-255 are the characters of the code page, typed as such (é, ü, £), not control keys.
bool IsPrintable(std::uint8_t key) {
    return (key >= 32 && key <= 126) || key >= kFirstCodePageCharacter;
}

void TypeCharacter(std::uint8_t key) {
    if (Entries.FieldBuffer.Length() < Entries.FieldLimit) {
        Entries.FieldBuffer.Append(key);
        WriteText(Text(key));
    } else {
        WriteText(Text(kBellCode));
    }
}

void EraseLastCharacter() {
    Entries.FieldBuffer =
        LeftStr(Entries.FieldBuffer, static_cast<std::int16_t>(Entries.FieldBuffer.Length() - 1));
    WriteText("\b \b");
}

// Handles one key and gives back what is left of it: Enter, or KeySentinel once consumed.
std::uint8_t HandleKey(std::uint8_t key) {
    if (IsPrintable(key)) {
        TypeCharacter(key);
        return KeySentinel;
    }
    if (key == kDeleteKey) {
        key = kBackspaceKey;
    }
    if (key == kBackspaceKey && !Entries.FieldBuffer.Empty()) {
        EraseLastCharacter();
        return KeySentinel;
    }
    if (key == kBreakKey) {
        ExitProgram(0);
    }
    return key == kEnterKey ? key : KeySentinel;
}

}  // namespace

void EditField() {
    Entries.FieldBuffer = Text();
    std::uint8_t key = KeySentinel;
    while (key != kEnterKey) {
        key = TakeKey();
        if (key != KeySentinel) {
            key = HandleKey(key);
        }
    }
    Entries.FieldBuffer = TrimRight(Entries.FieldBuffer);
}
