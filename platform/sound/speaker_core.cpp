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
// A stream that stops playing while the program waits for its tune to be heard holds it no
// longer than this past the time expected.
constexpr nanoseconds kLongestHeardWaitPastExpected = std::chrono::seconds(1);

}  // namespace

// A Delay that follows the previous one's end within this starts from that end.
std::int64_t SilentOutput::SlackSamples() const {
    return 50 * kSamplesPerMs;
}

// Where `output`'s playback is now.
std::int64_t Speaker::PlaybackNow(const SoundOutput& output) const {
    return PositionAt(output.Clock(), time_.Monotonic());
}

// The program has come back to the cursor on `output`'s clock within the slack.
bool Speaker::CursorInTime(const SoundOutput& output, std::int64_t playback) const {
    return cursor_output_ == &output &&
           cursor_ >= playback + output.LeadSamples() - output.SlackSamples() - late_start_;
}

// A tune goes on while the program comes back to its cursor promptly; otherwise it has ended.
bool Speaker::TuneGoesOn() const {
    return tune_output_ != nullptr && CursorInTime(*tune_output_, PlaybackNow(*tune_output_));
}

// Brings the cursor onto `output`'s clock. A program that comes back promptly keeps its cursor;
// one that has been away starts again a lead ahead of playback.
void Speaker::CatchUp(const SoundOutput& output) {
    const std::int64_t playback = PlaybackNow(output);
    if (!CursorInTime(output, playback)) {
        cursor_ = playback + output.LeadSamples();
        cursor_output_ = &output;
        late_start_ = 0;
    }
}

// The tune goes on on the silent timeline from where it stood when it asked for a stream, so
// however long the stream took to fail, the tune ends on time.
void Speaker::GoOnSilently(MonotonicTime asked) {
    tune_output_ = &silent_;
    cursor_ = PositionAt(silent_.Clock(), asked);
    cursor_output_ = &silent_;
    late_start_ = PlaybackNow(silent_) - cursor_;
}

// The first tone of a tune opens a stream; the tune's later tones keep it, or open another when
// it has closed meanwhile. A tune whose stream failed stays silent: trying again at every tone
// would cost the tune its timing. The cursor is left on the output's clock.
SoundOutput& Speaker::OutputForTone() {
    // A tone on a stream needs its whole lead; only silences make up a wait for the tune to be
    // heard.
    if (tune_output_ == &device_) {
        late_start_ = 0;
    }
    // A tune that goes on, on the clock it started on, keeps its cursor as it stands.
    bool same_clock = TuneGoesOn();
    if (!same_clock) {
        tune_output_ = &device_;
    }
    if (tune_output_ == &device_) {
        const MonotonicTime asked = time_.Monotonic();
        switch (device_.Open()) {
            case StreamStart::Failed:
                GoOnSilently(asked);
                return silent_;
            case StreamStart::Opened:
                cursor_output_ = nullptr;  // a new stream's clock: start a lead ahead on it
                same_clock = false;
                break;
            case StreamStart::Continued:
                break;
        }
    }
    if (!same_clock) {
        CatchUp(*tune_output_);
    }
    return *tune_output_;
}

// Between tunes the speaker times waits on the silent timeline. The cursor is left on the
// output's clock.
SoundOutput& Speaker::CurrentOutput() {
    if (TuneGoesOn()) {
        return *tune_output_;
    }
    CatchUp(silent_);
    return silent_;
}

void Speaker::Sound(std::uint16_t tone_hz) {
    if (tone_hz < kLowestToneHz) {
        return;
    }
    OutputForTone().Schedule(cursor_, tone_hz);
}

void Speaker::NoSound() {
    CurrentOutput().Schedule(cursor_, 0);
}

void Speaker::Delay(std::uint16_t delay_ms) {
    if (delay_ms == 0) {
        return;
    }
    const SoundOutput& output = CurrentOutput();
    WaitUntilPlayed(output, MoveCursorOn(output, delay_ms), MonotonicTime::max());
}

// The wait for `delay_ms` ends when the sound has played up to a lead before the cursor, so the
// next change is again placed a lead ahead: that position.
std::int64_t Speaker::MoveCursorOn(const SoundOutput& output, std::uint16_t delay_ms) {
    cursor_ += delay_ms * kSamplesPerMs;
    const std::int64_t target = cursor_ - output.LeadSamples();
    if (target >= PlaybackNow(output)) {
        late_start_ = 0;  // a late start is made up
    }
    return target;
}

// Waits until `output` has played up to `position`, or until `give_up`.
void Speaker::WaitUntilPlayed(const SoundOutput& output, std::int64_t position,
                              MonotonicTime give_up) const {
    // The silent timeline is the monotonic clock itself, which cannot drift from it.
    const nanoseconds slice = &output == &silent_ ? nanoseconds::max() : kLongestWaitSlice;
    for (;;) {
        const MonotonicTime now = time_.Monotonic();
        const MonotonicTime deadline = std::min(WhenPlayed(output.Clock(), position), give_up);
        if (now >= deadline) {
            return;
        }
        WaitForInput(std::min(nanoseconds(deadline - now), slice));
    }
}

// Between tunes the cursor is on the silent timeline, whose sound is heard as it is played.
const SoundOutput& Speaker::CursorOutput() const {
    if (cursor_output_ == nullptr) {
        return silent_;
    }
    return *cursor_output_;
}

MonotonicTime Speaker::HeardAt() const {
    const SoundOutput& output = CursorOutput();
    return WhenPlayed(output.Clock(), cursor_ + output.HeardAfterSamples());
}

void Speaker::WaitUntilHeard() {
    const bool tune_goes_on = TuneGoesOn();
    const SoundOutput& output = CursorOutput();
    WaitUntilPlayed(output, cursor_ + output.HeardAfterSamples(),
                    HeardAt() + kLongestHeardWaitPastExpected);
    // A tune whose program comes back promptly still goes on from the cursor.
    if (tune_goes_on) {
        late_start_ = std::max(late_start_, PlaybackNow(output) + output.LeadSamples() - cursor_);
    }
}

MonotonicTime Speaker::DelayAhead(std::uint16_t delay_ms) {
    const SoundOutput& output = CurrentOutput();
    return WhenPlayed(output.Clock(), MoveCursorOn(output, delay_ms));
}

}  // namespace platform
