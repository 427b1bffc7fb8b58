#pragma once

// The clock's Morse messages, at 1700 Hz: the alarm (IT IS TIME NOW, a full stop and the
// end-of-work signal) and the identification timer's reminder (DE and the callsign).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/bounded_text.h"
#include "platform/time/time_source.h"

// Plays the whole tune (about 20.8 seconds) and returns once its last tone has been heard.
void PlayAlarmTune();

// The silence between two messages played one after the other: a word space.
inline constexpr int kPauseBetweenMessagesSeconds = 2;
void PauseBetweenMessages();

// One step of a tune: a tone (0 for silence) for a length.
struct TuneStep {
    std::uint16_t ToneHz = 0;
    std::uint16_t Ms = 0;
};

// The reminder as the clock plays it while it goes on showing the time and reading keys: each
// step is handed to the speaker when its time has come, at the loop's looks in between.
struct SoundingReminder {
    std::vector<TuneStep> Steps;
    std::size_t Next = 0;  // the first step not yet handed over
    // When the next step is due; until then the step handed over last still sounds.
    platform::MonotonicTime NextLook{};
};

// Starts the reminder, "DE " and the callsign with the alarm's elements and spaces, then the
// pause between messages, so that whatever sounds next stands apart; hands over its first step.
// Characters that Morse code has no sign for are left out.
void StartIdentReminder(SoundingReminder& reminder, const Text& callsign);
// Hands over every step whose time has come.
void KeepReminderSounding(SoundingReminder& reminder);
// Until its last step, the pause after the callsign, has passed.
bool ReminderSounding(const SoundingReminder& reminder);
// Plays the rest of the reminder, waiting for it; keys that arrive meanwhile are left waiting.
void FinishReminder(SoundingReminder& reminder);
// Ends the reminder at the tone handed over last.
void StopReminder(SoundingReminder& reminder);
