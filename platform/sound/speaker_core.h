#pragma once

// The speaker behind Sound, NoSound and Delay: it keeps the program's cursor, its place on the
// sound's timeline in samples, and plays each tune on a stream of `device` timed by `time`.
// A tune is a run of calls that follow each other promptly; its first tone opens a stream, and a
// tune whose stream cannot be opened is silent but keeps its time, from the moment it asked.

#include <cstdint>

#include "platform/sound/sound_output.h"
#include "platform/time/time_source.h"

namespace platform {

// The timeline of a tune without a stream: playback is the monotonic clock itself.
class SilentOutput final : public SoundOutput {
  public:
    StreamStart Open() override { return StreamStart::Continued; }
    std::int64_t LeadSamples() const override { return 0; }
    std::int64_t SlackSamples() const override;
    void Schedule(std::int64_t /*position*/, std::uint16_t /*tone_hz*/) override {}
    PlaybackClock Clock() const override { return PlaybackClock{}; }
};

class Speaker {
  public:
    Speaker(SoundOutput& device, TimeSource& time) : device_(device), time_(time) {}
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;
    ~Speaker() = default;

    // A steady tone from the cursor on; 18 Hz or less is ignored.
    void Sound(std::uint16_t tone_hz);
    void NoSound();
    // Moves the cursor on by `delay_ms` and waits until the playback has reached a lead before
    // it, so the program follows the stream's clock and lengths add up exactly.
    void Delay(std::uint16_t delay_ms);
    // When the sound up to the cursor will have been heard, by the output's latest clock.
    MonotonicTime HeardAt() const;
    // Waits until the sound up to the cursor has been heard, a second past the time expected at
    // the call at most. A silence may follow on from the cursor, so that lengths still add up;
    // a tone that follows starts a lead ahead, since the cursor is behind what can be placed.
    void WaitUntilHeard();
    // Moves the cursor on as Delay does and says when Delay would have returned, without waiting.
    MonotonicTime DelayAhead(std::uint16_t delay_ms);

  private:
    SoundOutput& OutputForTone();
    SoundOutput& CurrentOutput();
    // Moves the cursor on by `delay_ms` on `output`; the position that Delay waits to be played.
    std::int64_t MoveCursorOn(const SoundOutput& output, std::uint16_t delay_ms);
    std::int64_t PlaybackNow(const SoundOutput& output) const;
    bool CursorInTime(const SoundOutput& output, std::int64_t playback) const;
    bool TuneGoesOn() const;
    void CatchUp(const SoundOutput& output);
    void WaitUntilPlayed(const SoundOutput& output, std::int64_t position,
                         MonotonicTime give_up) const;
    const SoundOutput& CursorOutput() const;
    void GoOnSilently(MonotonicTime asked);

    SoundOutput& device_;
    TimeSource& time_;
    SilentOutput silent_;
    // What the current tune plays on: the device, or `silent_` when it could not be opened.
    SoundOutput* tune_output_ = nullptr;
    // Valid only on `cursor_output_`'s clock.
    std::int64_t cursor_ = 0;
    const SoundOutput* cursor_output_ = nullptr;
    // How far behind playback the cursor may be and still go on: the time a stream took to
    // fail, or the wait for the tune to be heard, which the tune makes up at its next waits.
    std::int64_t late_start_ = 0;
};

}  // namespace platform
