#pragma once

// When the rig's transmissions start and end the identification count. A communication begins
// with the first transmission after the station has been quiet for the count's length, and ends
// once it has been quiet that long again. Pure: the events and their times in, what the count
// should do out.

#include <chrono>

#include "platform/time/time_source.h"

// Where the identification count stands when a transmission starts.
enum class CountPhase {
    Idle,      // not counting (never started, or stopped)
    Counting,  // counting down towards the next identification
    Due,       // ID NOW: the identification is due
};

enum class TransmitEventKind {
    TransmitOn,
    TransmitOff,
    TimePasses,  // nothing changed; the time is looked at
};

struct TransmitEvent {
    TransmitEventKind Kind = TransmitEventKind::TimePasses;
    platform::MonotonicTime At;
};

enum class CountDecision {
    None,
    StartCount,  // start the count from its full length
    GoIdle,      // the communication is over: stop the count
};

// What the rules remember between events.
struct Communication {
    bool Open = false;  // a communication is under way
    bool Transmitting = false;
    platform::MonotonicTime QuietSince;  // the end of its last transmission
};

// The decision for `event`, which is no earlier than the events before it. `length` is the
// count's length; `phase` where the count stands.
CountDecision FollowTransmissions(Communication& communication, const TransmitEvent& event,
                                  std::chrono::minutes length, CountPhase phase);
