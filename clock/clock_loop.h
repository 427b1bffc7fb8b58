#pragma once

// The clock loop: one pass a second until a key waits, which it leaves unread.

#include <functional>

#include "clock/alarm.h"
#include "clock/clock_options.h"
#include "clock/communication.h"
#include "clock/ident_timer.h"
#include "platform/rig/rig_port.h"

// What the loop keeps beside the program-wide records: the identification timer, the rig's
// transmissions as the timer follows them, the rig it looks at, and the timer's reminder while it
// sounds. Made for one run of the loop.
struct ClockLoopContext {
    IdentTimer Identification;
    Communication Transmissions;
    // The rig's latest state, asked on the loop's thread and answered without waiting; empty
    // without a rig.
    std::function<platform::RigState()> LatestRig;
    SoundingReminder Reminder;
};

// A context for the options: their timer, no transmissions yet, no rig and no reminder.
ClockLoopContext LoopContextFor(const ClockOptions& options);

// Returns with the reminder stopped.
void RunClockLoop(ClockLoopContext& context);
