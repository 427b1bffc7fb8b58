#pragma once

// Where the speaker's timeline goes: the sound device, or nowhere when there is none. The speaker
// keeps the program's cursor in samples; an output says where its playback is and takes the
// tone changes at the positions the cursor gives.

#include <cstdint>

#include "platform/sound/playback_clock.h"

namespace platform {

enum class StreamStart {
    Failed,     // no stream could be opened: the tune is silent
    Opened,     // a new stream, whose playback clock starts afresh
    Continued,  // the stream still open from the last tone goes on
};

class SoundOutput {
  public:
    virtual ~SoundOutput() = default;
    // Called at every tone: keeps the open stream, or opens one. A stream closes by itself once
    // it has played out a while of silence, so nothing is held between tunes.
    virtual StreamStart Open() = 0;
    // How far ahead of the playback a tune is started, so that its first tone is heard whole.
    virtual std::int64_t LeadSamples() const = 0;
    // How much of that lead the program may lose (by being late) before a change could no longer
    // be rendered whole; past it the cursor starts again a full lead ahead.
    virtual std::int64_t SlackSamples() const = 0;
    // From sample `position` on, sounds `tone_hz`, or nothing for 0.
    virtual void Schedule(std::int64_t position, std::uint16_t tone_hz) = 0;
    // The playback clock says where the output takes the sound; what is taken is heard this much
    // later, once it has passed the sound server's queue.
    virtual std::int64_t HeardAfterSamples() const { return 0; }
    virtual PlaybackClock Clock() const = 0;
};

}  // namespace platform
