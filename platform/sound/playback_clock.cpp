/*
 * Extrapolates from the clock's one known pair of sample and time, in either direction, working in
 * whole seconds plus a non-negative rest; positions round down and times round up, so the two
 * agree on when a sample is reached.
 */
#include "platform/sound/playback_clock.h"

#include <chrono>

#include "platform/sound/tone_timeline.h"

namespace platform {
namespace {

using std::chrono::nanoseconds;

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

// Needs a positive divisor. Times before the clock's own are valid: -1 ns gives second -1 and a
// rest of 999,999,999.
std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

}  // namespace

std::int64_t PositionAt(const PlaybackClock& clock, MonotonicTime time) {
    const std::int64_t elapsed_ns = nanoseconds(time - clock.At).count();
    // Split so that the product cannot overflow however long the machine has been up.
    const std::int64_t whole_seconds = FloorDiv(elapsed_ns, kNanosecondsPerSecond);
    const std::int64_t rest_ns = elapsed_ns - whole_seconds * kNanosecondsPerSecond;
    return clock.Position + whole_seconds * kSampleRateHz +
           rest_ns * kSampleRateHz / kNanosecondsPerSecond;
}

MonotonicTime WhenPlayed(const PlaybackClock& clock, std::int64_t position) {
    const std::int64_t samples = position - clock.Position;
    const std::int64_t whole_seconds = FloorDiv(samples, kSampleRateHz);
    const std::int64_t rest = samples - whole_seconds * kSampleRateHz;
    // Rounded up: at 48 kHz one sample lasts 20,833.3 ns, and 20,833 would still map back to
    // sample 0, while 20,834 gives 1.
    const std::int64_t rest_ns = (rest * kNanosecondsPerSecond + kSampleRateHz - 1) / kSampleRateHz;
    return clock.At + std::chrono::duration_cast<MonotonicTime::duration>(
                          nanoseconds(whole_seconds * kNanosecondsPerSecond + rest_ns));
}

}  // namespace platform
