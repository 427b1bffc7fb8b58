#pragma once

// The clock's Morse messages, at 1700 Hz: the alarm (IT IS TIME NOW, a full stop and the
// end-of-work signal) and the identification timer's reminder (DE and the callsign).

#include "base/bounded_text.h"

// Plays the whole tune (about 20.8 seconds) and returns once its last tone has been heard.
void PlayAlarmTune();

// The silence between two messages played one after the other: a word space.
inline constexpr int kPauseBetweenMessagesSeconds = 2;
void PauseBetweenMessages();

// Plays "DE " and the callsign with the alarm's elements and spaces, then the pause between
// messages, so that whatever sounds next stands apart; returns with the speaker silent, its last
// tone heard.
// Characters that Morse code has no sign for are left out.
void PlayIdentReminder(const Text& callsign);
