#include "platform/sound/speaker_core.h"

#include <algorithm>
#include <chrono>

#include "platform/input/key_input.h"
#include "platform/sound/tone_timeline.h"

namespace platform {
namespace {

using std::chrono::nanoseconds;

constexpr std::uint16_t kLowestToneHz = 19;
// A device's clock may run at a slightly different rate from the monotonic one, so a long wait is
// cut into slices, each aimed again with the device's latest playback position.
constexpr nanoseconds kLongestWaitSlice = std::chrono::milliseconds(50);

}  // namespace

// A Delay that follows the previous one's end within this starts from that end.
std::int64_t SilentOutput::SlackSamples() const {
    return 50 * kSamplesPerMs;
}

// A tune has ended when the program has been away from the cursor for longer than the slack.
bool Speaker::CursorBehind(const SoundOutput& output) {
    const std::int64_t playback = PositionAt(output.Clock(), time_.Monotonic());
    return cursor_output_ != &output ||
           cursor_ < playback + output.LeadSamples() - output.SlackSamples();
}

// Brings the cursor onto `output`'s clock. A program that comes back promptly keeps its cursor;
// one that has been away starts again a lead ahead of playback.
void Speaker::CatchUp(const SoundOutput& output) {
    if (CursorBehind(output)) {
        cursor_ = PositionAt(output.Clock(), time_.Monotonic()) + output.LeadSamples();
        cursor_output_ = &output;
    }
}

// The first tone of a tune opens a stream; the tune's later tones keep it, or open another when
// it has closed meanwhile. A tune whose stream failed stays silent: trying again at every tone
// would cost the tune its timing.
SoundOutput& Speaker::OutputForTone() {
    if (tune_output_ == nullptr || CursorBehind(*tune_output_)) {
        tune_output_ = &device_;
    }
    if (tune_output_ == &device_) {
        switch (device_.Open()) {
            case StreamStart::Failed:
                tune_output_ = &silent_;
                break;
            case StreamStart::Opened:
                cursor_output_ = nullptr;  // a new stream's clock: start a lead ahead on it
                break;
            case StreamStart::Continued:
                break;
        }
    }
    return *tune_output_;
}

// Between tunes the speaker times waits on the silent timeline.
SoundOutput& Speaker::CurrentOutput() {
    if (tune_output_ != nullptr && !CursorBehind(*tune_output_)) {
        return *tune_output_;
    }
    return silent_;
}

void Speaker::Sound(std::uint16_t tone_hz) {
    if (tone_hz < kLowestToneHz) {
        return;
    }
    SoundOutput& output = OutputForTone();
    CatchUp(output);
    output.Schedule(cursor_, tone_hz);
}

void Speaker::NoSound() {
    SoundOutput& output = CurrentOutput();
    CatchUp(output);
    output.Schedule(cursor_, 0);
}

void Speaker::Delay(std::uint16_t delay_ms) {
    if (delay_ms == 0) {
        return;
    }
    const SoundOutput& output = CurrentOutput();
    CatchUp(output);
    cursor_ += delay_ms * kSamplesPerMs;
    // The wait ends when the sound has played up to a lead before the cursor, so the next change
    // is again placed a lead ahead.
    const std::int64_t target = cursor_ - output.LeadSamples();
    // The silent timeline is the monotonic clock itself, which cannot drift from it.
    const nanoseconds slice = &output == &silent_ ? nanoseconds::max() : kLongestWaitSlice;
    for (;;) {
        const MonotonicTime now = time_.Monotonic();
        const MonotonicTime deadline = WhenPlayed(output.Clock(), target);
        if (now >= deadline) {
            return;
        }
        WaitForInput(std::min(nanoseconds(deadline - now), slice));
    }
}

}  // namespace platform
