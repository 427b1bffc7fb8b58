#pragma once

// Plays the alarm's Morse message on the speaker; returns when it has ended, the speaker silent.
void PlayAlarmTune();
