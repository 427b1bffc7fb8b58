#pragma once

// The speaker's tone generator and the millisecond delay that times it.

#include <cstdint>
#include <string_view>

#include "platform/time/time_source.h"

// Starts a steady tone until NoSound; 18 Hz or less is ignored.
void Sound(std::uint16_t tone_hz);
void NoSound();
// Waits `delay_ms` milliseconds on a monotonic clock, so that a sequence of delays does not drift;
// while a tone sequence plays it also times the produced sound exactly. 0 returns at once.
void Delay(std::uint16_t delay_ms);
// Waits until the sound device has played everything up to the end of the last call, which a
// sound server holds in its queue for a while after the last Delay returned; a second past the
// time expected at most. A tune that ends with a tone calls it to end with the speaker silent.
void WaitUntilHeard();
// Delay's timing without its wait, for a tune that plays while the program goes on: moves the
// tune on by `delay_ms` and says when Delay would have returned, which is when the tune's next
// change is to be made. A program that comes back later than that loses the tune its timing.
platform::MonotonicTime DelayAhead(std::uint16_t delay_ms);

namespace platform {
// Where the first tune that cannot be heard (no sound server, no sound card) is said, once a run,
// as one line with the reason; until a program names a place, nowhere. `say` is called from the
// sound thread.
void SayUnheardTunesTo(void (*say)(std::string_view line));
}  // namespace platform
