#include "clock/alarm.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/input/key_input.h"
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

// A message as steps: each element's tone, then the silence after it.
std::vector<TuneStep> StepsOf(std::span<const MorseCharacter> message) {
    std::vector<TuneStep> steps;
    for (const MorseCharacter& character : message) {
        for (std::size_t i = 0; i < character.Elements.size(); ++i) {
            steps.push_back({kToneHz, character.Elements[i] == '-' ? kDashMs : kDotMs});
            const bool last_of_character = i + 1 == character.Elements.size();
            steps.push_back(
                {0, last_of_character ? SilenceAfterCharacter(character.End) : kInsideCharacterMs});
        }
    }
    return steps;
}

void StartStep(const TuneStep& step) {
    if (step.ToneHz != 0) {
        Sound(step.ToneHz);
    } else {
        NoSound();
    }
}

void PlayMorse(std::span<const MorseCharacter> message) {
    for (const TuneStep& step : StepsOf(message)) {
        StartStep(step);
        if (step.Ms != 0) {
            Delay(step.Ms);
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

void PauseBetweenMessages() {
    Delay(kAfterWordMs);
}

void StartIdentReminder(SoundingReminder& reminder, const Text& callsign) {
    const std::vector<MorseCharacter> message = MorseOf("DE " + callsign);
    reminder.Steps = StepsOf(message);
    reminder.Steps.push_back({0, kAfterWordMs});
    reminder.Next = 0;
    reminder.NextLook = platform::Time().Monotonic();
    KeepReminderSounding(reminder);
}

void KeepReminderSounding(SoundingReminder& reminder) {
    while (reminder.Next < reminder.Steps.size() &&
           platform::Time().Monotonic() >= reminder.NextLook) {
        const TuneStep& step = reminder.Steps[reminder.Next];
        ++reminder.Next;
        StartStep(step);
        reminder.NextLook = DelayAhead(step.Ms);
    }
}

bool ReminderSounding(const SoundingReminder& reminder) {
    return reminder.Next < reminder.Steps.size() ||
           platform::Time().Monotonic() < reminder.NextLook;
}

void FinishReminder(SoundingReminder& reminder) {
    while (ReminderSounding(reminder)) {
        platform::WaitForInput(std::max<std::chrono::nanoseconds>(
            std::chrono::nanoseconds::zero(), reminder.NextLook - platform::Time().Monotonic()));
        KeepReminderSounding(reminder);
    }
}

void StopReminder(SoundingReminder& reminder) {
    if (ReminderSounding(reminder)) {
        NoSound();
    }
    reminder = SoundingReminder{};
}
