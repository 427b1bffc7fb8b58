/*
 * Gives the shared records storage and starting values; Profile starts null.
 */
#include "clock/clock_state.h"

StationRecord Station;
ClockOptions Options;
ClockReading Reading;
bool AlarmDue = false;
const DisplayProfile* Profile = nullptr;
std::uint16_t SavedTextMode = 3;
