#include "clock/alarm.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/sound/speaker.h"

namespace {

constexpr std::uint16_t kToneHz = 1700;
constexpr std::uint16_t kDotMs = 75;
constexpr std::uint16_t kDashMs = 300;  // four dot lengths, not the usual three
constexpr std::uint16_t kInsideCharacterMs = 100;
constexpr std::uint16_t kAfterCharacterMs = 600;
constexpr std::uint16_t kAfterWordMs = 2000;

enum class CharacterEnd { InsideWord, EndOfWord, EndOfTune };

// One character of the message: its elements, a dot as '.' and a dash as '-', and what follows.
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

}  // namespace

void PlayAlarmTune() {
    for (const MorseCharacter& character : kAlarmMessage) {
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
