#pragma once

// Everything the clock draws: the banner, once, and the clock face, on every pass.

#include "base/bounded_text.h"
#include "clock/display_profile.h"
#include "clock/ident_timer.h"
#include "clock/rig_view.h"
#include "lib/stnutil/station_file.h"

inline constexpr const char* kTitleText = "AMATEUR RADIO STATION";

// "(" + the licence class + " Class License)".
Text ClassLineText(const Text& license_class);

// Expects graphics as StartGraphics leaves it: the whole screen, justification left and top, blank.
// Leaves the justification centred both ways for the face.
void DrawBanner(const DisplayProfile& profile, const StationRecord& station);

// Sets the face viewport and draws the three texts over whatever the face shows.
void DrawClockFace(const DisplayProfile& profile, const Text& time_text, const Text& weekday_text,
                   const Text& date_text);

// Clears the face viewport that DrawClockFace set.
void ClearClockFace();

// Clears the identification timer's area and draws what the timer shows (nothing when idle).
// Leaves the face viewport set again, for ClearClockFace.
void DrawIdentTimer(const DisplayProfile& profile, const IdentView& view);

// Clears the rig's areas and draws what the view shows (nothing while the rig receives). Leaves
// the face viewport set again, for ClearClockFace.
void DrawRigView(const DisplayProfile& profile, const RigView& view);
