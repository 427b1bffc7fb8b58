#pragma once

// Where the speaker's timeline goes: the sound device, or nowhere when there is none. The speaker
// keeps the program's cursor in samples; an output says where its playback is and takes the
// tone changes at the positions the cursor gives.

#include <cstdint>

#include "platform/time/time_source.h"

namespace platform {

// Sample `Position` is being played at monotonic time `At`; playback runs on at the sample rate.
struct PlaybackClock {
    std::int64_t Position = 0;
    MonotonicTime At{};
};

class SoundOutput {
  public:
    virtual ~SoundOutput() = default;
    // How far ahead of the playback a tune is started, so that its first tone is heard whole.
    virtual std::int64_t LeadSamples() const = 0;
    // How much of that lead the program may lose (by being late) before a change could no longer
    // be rendered whole; past it the cursor starts again a full lead ahead.
    virtual std::int64_t SlackSamples() const = 0;
    // From sample `position` on, sounds `tone_hz`, or nothing for 0.
    virtual void Schedule(std::int64_t position, std::uint16_t tone_hz) = 0;
    virtual PlaybackClock Clock() const = 0;
};

}  // namespace platform
