#pragma once

// A stream's playback as a clock: which sample is being played when. Shared by the speaker,
// which times the program by it, and the device, which closes its stream by it.

#include <cstdint>

#include "platform/time/time_source.h"

namespace platform {

// Sample `Position` is being played at monotonic time `At`; playback runs on at the sample rate.
struct PlaybackClock {
    std::int64_t Position = 0;
    MonotonicTime At{};
};

// The sample being played at `time`.
std::int64_t PositionAt(const PlaybackClock& clock, MonotonicTime time);
// The first moment at which the playback has reached `position`.
MonotonicTime WhenPlayed(const PlaybackClock& clock, std::int64_t position);

}  // namespace platform
