#pragma once

// The Morse alarm: the message IT IS TIME NOW, a full stop and the end-of-work signal.

// Plays the whole tune at 1700 Hz (about 20.8 seconds) and returns with the speaker silent.
void PlayAlarmTune();
