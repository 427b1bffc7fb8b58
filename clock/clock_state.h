#pragma once

// The clock's program-wide records. They exist for the whole run and are never freed.

#include <cstdint>

#include "clock/clock_options.h"
#include "clock/display_profile.h"
#include "clock/time_model.h"
#include "lib/stnutil/station_file.h"

extern StationRecord Station;
extern ClockOptions Options;
extern ClockReading Reading;
// Set by the alarm test, cleared once the tune has played.
extern bool AlarmDue;
// The build's display profile.
extern const DisplayProfile* Profile;
// The text mode at program start, kept by StartGraphics for EndClockDisplay.
extern std::uint16_t SavedTextMode;
