#pragma once

// What the clock shows of the rig: ON THE AIR while it transmits, with its frequency and mode, a
// mark of doubt while its state is unknown, and nothing while it receives, so the screen is then
// the plain clock's. Also the rig the options name, watched for the clock loop.

#include <cstdint>
#include <memory>
#include <string>

#include "base/bounded_text.h"
#include "clock/rig_options.h"
#include "platform/rig/rig_monitor.h"

enum class RigMark { None, OnTheAir, Unknown };

struct RigView {
    RigMark Mark = RigMark::None;
    // "14.074 MHz" while transmitting on a frequency a receiver tunes (at most "300000.000 MHz");
    // empty otherwise.
    Text Frequency;
    // The mode's name while transmitting in a known one (at most eight characters); empty
    // otherwise.
    Text Mode;

    bool operator==(const RigView&) const = default;
};

RigView ViewRig(const platform::RigState& state);

// "ON THE AIR", "RIG ?", or empty.
Text RigMarkText(RigMark mark);

// The mark and the frequency and mode in one line, for the frame trace: empty while receiving.
Text RigViewText(const RigView& view);

// Whether the options name a rig.
bool RigGiven(const RigOptions& options);

// The one way to the rig that the options name, which RigGiven says they do.
platform::RigSource RigSourceOf(const RigOptions& options);

// Watches the rig the options name, if they name one; each change of its state wakes the clock's
// wait. Destroying the monitor stops watching at once, whatever the rig is doing.
std::unique_ptr<platform::RigMonitor> WatchRig(const RigOptions& options);
