#pragma once

// An optional record of when each frame was shown, for measuring how soon a new minute or a new
// count of the identification timer appears. Set STN_TRACE_FRAMES to a file name to have one line
// a frame appended to it: "<seconds since 1970>.<nanoseconds> <time text>", the wall-clock time
// just after the frame was shown, followed by " | <timer text>" while the timer shows one and
// " | <rig text>" while the rig's mark shows ("ON THE AIR 14.074 MHz USB", "RIG ?").
// Without the setting nothing is written. Clearing the face before a new minute adds the line
// "<seconds since 1970>.<nanoseconds> cleared", so a long run can count the clears too.

#include "base/bounded_text.h"

void TraceFrame(const Text& time_text, const Text& ident_text, const Text& rig_text);
void TraceClear();
