#pragma once

// The clock's program-wide records. They exist for the whole run and are never freed.

#include <cstdint>

#include "clock/clock_options.h"
#include "clock/communication.h"
#include "clock/display_profile.h"
#include "clock/ident_timer.h"
#include "clock/time_model.h"
#include "lib/stnutil/station_file.h"

extern StationRecord Station;
extern ClockOptions Options;
extern ClockReading Reading;
// Set by the alarm test, cleared once the tune has played.
extern bool AlarmDue;
// The identification timer, made by the clock loop from the options.
extern IdentTimer Identification;
// The rig's transmissions as the identification timer follows them, reset by the clock loop.
extern Communication Transmissions;
// The build's display profile.
extern const DisplayProfile* Profile;
// The text mode at program start, kept by StartGraphics for EndClockDisplay.
extern std::uint16_t SavedTextMode;
