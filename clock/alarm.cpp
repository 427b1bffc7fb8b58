#include "clock/alarm.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/sound/speaker.h"

namespace {

constexpr std::uint16_t kToneHz = 1700;
constexpr std::uint16_t kDotMs = 75;
constexpr std::uint16_t kDashMs = 300;  // four dot lengths, not the usual three
constexpr std::uint16_t kInsideCharacterMs = 100;
constexpr std::uint16_t kAfterCharacterMs = 600;
constexpr std::uint16_t kAfterWordMs = 2000;
static_assert(kAfterWordMs == kPauseBetweenMessagesSeconds * 1000);

enum class CharacterEnd { InsideWord, EndOfWord, EndOfTune };

// One character of a message: its elements, a dot as '.' and a dash as '-', and what follows.
struct MorseCharacter {
    std::string_view Elements;
    CharacterEnd End = CharacterEnd::InsideWord;
};

// IT IS TIME NOW, the full stop and SK.
constexpr std::array<MorseCharacter, 13> kAlarmMessage{{
    {"..", CharacterEnd::InsideWord},     // I
    {"-", CharacterEnd::EndOfWord},       // T
    {"..", CharacterEnd::InsideWord},     // I
    {"...", CharacterEnd::EndOfWord},     // S
    {"-", CharacterEnd::InsideWord},      // T
    {"..", CharacterEnd::InsideWord},     // I
    {"--", CharacterEnd::InsideWord},     // M
    {".", CharacterEnd::EndOfWord},       // E
    {"-.", CharacterEnd::InsideWord},     // N
    {"---", CharacterEnd::InsideWord},    // O
    {".--", CharacterEnd::InsideWord},    // W
    {".-.-.-", CharacterEnd::EndOfWord},  // full stop
    {"...-.-", CharacterEnd::EndOfTune},  // SK, end of work
}};

constexpr std::array<std::string_view, 26> kLetterSigns{
    ".-",   "-...", "-.-.", "-..",  ".",   "..-.", "--.",  "....", "..",
    ".---", "-.-",  ".-..", "--",   "-.",  "---",  ".--.", "--.-", ".-.",
    "...",  "-",    "..-",  "...-", ".--", "-..-", "-.--", "--.."};
constexpr std::array<std::string_view, 10> kDigitSigns{"-----", ".----", "..---", "...--", "....-",
                                                       ".....", "-....", "--...", "---..", "----."};
// Portable and mobile callsigns carry a stroke (Q1ABC/P).
constexpr std::string_view kStrokeSign = "-..-.";

// The sign of a character of an upper-cased callsign; empty when Morse code has none.
std::string_view SignOf(unsigned char character) {
    if (character >= 'A' && character <= 'Z') {
        return kLetterSigns[character - 'A'];
    }
    if (character >= '0' && character <= '9') {
        return kDigitSigns[character - '0'];
    }
    return character == '/' ? kStrokeSign : std::string_view{};
}

// A text as characters to play: a blank ends a word; the last character ends the tune.
std::vector<MorseCharacter> MorseOf(const Text& text) {
    std::vector<MorseCharacter> characters;
    for (int i = 0; i < text.Length(); ++i) {
        if (text[i] == ' ') {
            if (!characters.empty()) {
                characters.back().End = CharacterEnd::EndOfWord;
            }
        } else if (const std::string_view sign = SignOf(text[i]); !sign.empty()) {
            characters.push_back({sign, CharacterEnd::InsideWord});
        }
    }
    if (!characters.empty()) {
        characters.back().End = CharacterEnd::EndOfTune;
    }
    return characters;
}

std::uint16_t SilenceAfterCharacter(CharacterEnd end) {
    switch (end) {
        case CharacterEnd::InsideWord:
            return kAfterCharacterMs;
        case CharacterEnd::EndOfWord:
            return kAfterWordMs;
        case CharacterEnd::EndOfTune:
            break;
    }
    return 0;
}

void PlayMorse(std::span<const MorseCharacter> message) {
    for (const MorseCharacter& character : message) {
        for (std::size_t i = 0; i < character.Elements.size(); ++i) {
            Sound(kToneHz);
            Delay(character.Elements[i] == '-' ? kDashMs : kDotMs);
            NoSound();
            const bool last_of_character = i + 1 == character.Elements.size();
            const std::uint16_t silence_ms =
                last_of_character ? SilenceAfterCharacter(character.End) : kInsideCharacterMs;
            if (silence_ms != 0) {
                Delay(silence_ms);
            }
        }
    }
}

}  // namespace

// Both end once the last tone has been heard, not when it was handed to the sound server; the
// reminder's pause then follows on from it, so that the next message still stands a word space
// apart.
void PlayAlarmTune() {
    PlayMorse(kAlarmMessage);
    WaitUntilHeard();
}

void PlayIdentReminder(const Text& callsign) {
    PlayMorse(MorseOf("DE " + callsign));
    WaitUntilHeard();
    PauseBetweenMessages();
}

void PauseBetweenMessages() {
    Delay(kAfterWordMs);
}
