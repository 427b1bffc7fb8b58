#pragma once

// The identification timer. The operator starts it on identifying (and starts it again on each
// identification after); it counts its period down, then says that identification is due and
// asks for a reminder, and again each period later, until it is started again or stopped.
// Every rule is a function of the events and the time, in whole seconds of the system clock, so a
// moment that passed while the clock was busy (a tune plays) is acted on at the next look.

#include <cstdint>

#include "base/bounded_text.h"

struct IdentTimer {
    std::int64_t PeriodSeconds = 0;
    bool Counting = false;
    std::int64_t StartedAt = 0;  // the second of the latest start
    // Periods since the latest start whose reminder has been asked for.
    std::int64_t PeriodsReminded = 0;
};

enum class IdentState { Idle, Counting, Due };

// What the timer shows at a moment.
struct IdentView {
    IdentState State = IdentState::Idle;
    std::int64_t SecondsLeft = 0;  // while counting: from the whole period down to 1
};

// A stopped timer with a period of `minutes`.
IdentTimer MakeIdentTimer(std::int16_t minutes);

// Starts the count from the whole period at `now`, also over a count or a due identification.
void StartIdentTimer(IdentTimer& timer, std::int64_t now);
void StopIdentTimer(IdentTimer& timer);

// A clock set back before the latest start counts as that start.
IdentView ViewIdentTimer(const IdentTimer& timer, std::int64_t now);

// Whether a reminder is to sound now: once when the count runs out and once each period after,
// however late the look comes; several periods that ran out unseen ask for one reminder.
bool TakeIdentReminder(IdentTimer& timer, std::int64_t now);

// "" when idle, "ID IN 9:59" while counting (minutes without a leading zero), "ID NOW" when due.
Text IdentText(const IdentView& view);
