#pragma once

// An optional record of when each pass's face was shown, for measuring how soon a new minute
// appears. Set STN_TRACE_FRAMES to a file name to have one line a pass appended to it:
// "<seconds since 1970>.<nanoseconds> <time text>", the wall-clock time just after the face was
// shown. Without the setting nothing is written. Clearing the face before a new minute adds the
// line "<seconds since 1970>.<nanoseconds> cleared", so a long run can count the clears too.

#include "base/bounded_text.h"

void TraceFrame(const Text& time_text);
void TraceClear();
