#pragma once

// The sound device's own thread. A sound server that stops answering holds its client up without
// bound: in its connect, in a stream's start and in a stream's close. So those calls are made on a
// thread of their own, and the program waits for them only a bounded while: a tune whose stream
// is not open in time goes on without one, and the end of the program leaves a stuck thread
// behind rather than wait for it.

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/sound/sound_output.h"

namespace platform {

// A device as the sound thread drives it. Only the sound thread opens and closes streams; the
// other calls never block, and the program thread makes them while a stream is open.
class StreamDevice {
  public:
    virtual ~StreamDevice() = default;
    // Opens a stream playing silence, its playback clock starting afresh; false when there is
    // none. May block for as long as the sound server does.
    virtual bool OpenStream() = 0;
    // May block for as long as the sound server does.
    virtual void CloseStream() = 0;
    // The program has stopped waiting for the stream being opened, whose open may never return.
    virtual void OpenGivenUp() {}
    // The open stream's device has gone away.
    virtual bool StreamLost() const = 0;
    virtual std::int64_t LeadSamples() const = 0;
    virtual std::int64_t SlackSamples() const = 0;
    virtual void Schedule(std::int64_t position, std::uint16_t tone_hz) = 0;
    virtual std::int64_t HeardAfterSamples() const { return 0; }
    virtual PlaybackClock Clock() const = 0;
};

struct SoundThreadLimits {
    // How long a tune's first tone waits for its stream.
    std::chrono::milliseconds LongestOpen;
    // A stream closes once it has played this much silence after the last tone.
    std::int64_t SilenceBeforeClose;
    // A stream whose playback has not moved for this long has stopped: its server no longer
    // answers.
    std::chrono::milliseconds StalledAfter;
    // At exit: how long the end of a tune may still play, then how long the close may take.
    std::chrono::milliseconds LongestPlayOut;
    std::chrono::milliseconds LongestClose;
};

// An output over `device` whose streams open and close on the sound thread, started at the first
// tone.
std::unique_ptr<SoundOutput> MakeSoundThreadOutput(std::shared_ptr<StreamDevice> device,
                                                   const SoundThreadLimits& limits);

}  // namespace platform
