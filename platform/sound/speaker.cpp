#include "platform/sound/speaker.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "platform/input/key_input.h"
#include "platform/sound/sdl_sound_output.h"
#include "platform/sound/speaker_test_seam.h"
#include "platform/sound/tone_timeline.h"
#include "platform/time/time_source.h"

namespace platform {
namespace {

using std::chrono::nanoseconds;

constexpr std::uint16_t kLowestToneHz = 19;
// A device's clock may run at a slightly different rate from the monotonic one, so a long wait is
// cut into slices, each aimed again with the device's latest playback position.
constexpr nanoseconds kLongestWaitSlice = std::chrono::milliseconds(50);
constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr nanoseconds kLongestPlayOut = std::chrono::seconds(1);

// Without a device the timeline is the monotonic clock itself: Delay keeps a running deadline,
// and a Delay that follows the previous one's end within the slack starts from that end.
class SilentOutput final : public SoundOutput {
  public:
    std::int64_t LeadSamples() const override { return 0; }
    std::int64_t SlackSamples() const override { return 50 * kSamplesPerMs; }
    void Schedule(std::int64_t /*position*/, std::uint16_t /*tone_hz*/) override {}
    PlaybackClock Clock() const override { return PlaybackClock{}; }
};

struct SpeakerState {
    SpeakerState() = default;
    SpeakerState(const SpeakerState&) = delete;
    SpeakerState& operator=(const SpeakerState&) = delete;
    ~SpeakerState();

    SilentOutput silent;
    std::unique_ptr<SoundOutput> device;
    bool device_tried = false;
    SoundOutput* test_output = nullptr;
    std::vector<testing::SpeakerCall>* log = nullptr;
    // The program's place on the timeline, in samples of `cursor_output`'s clock as read from
    // `cursor_time`; it is valid only for that pair.
    std::int64_t cursor = 0;
    const SoundOutput* cursor_output = nullptr;
    const TimeSource* cursor_time = nullptr;
};

SpeakerState& State() {
    static SpeakerState state;
    return state;
}

void Log(testing::SpeakerCallKind kind, std::uint16_t value) {
    if (State().log != nullptr) {
        State().log->push_back(testing::SpeakerCall{kind, value});
    }
}

SoundOutput& CurrentOutput() {
    SpeakerState& state = State();
    if (state.test_output != nullptr) {
        return *state.test_output;
    }
    if (state.device != nullptr) {
        return *state.device;
    }
    return state.silent;
}

// The device is opened at the first tone, once; a fake clock has no sound that could follow it.
SoundOutput& OutputForTone() {
    SpeakerState& state = State();
    if (state.test_output == nullptr && !state.device_tried && Time().IsReal()) {
        state.device_tried = true;
        state.device = OpenSdlSoundOutput();
    }
    return CurrentOutput();
}

std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

std::int64_t PlaybackNow(const SoundOutput& output) {
    const PlaybackClock clock = output.Clock();
    const std::int64_t elapsed_ns = nanoseconds(Time().Monotonic() - clock.At).count();
    // Split so that the product cannot overflow however long the machine has been up.
    const std::int64_t whole_seconds = FloorDiv(elapsed_ns, kNanosecondsPerSecond);
    const std::int64_t rest_ns = elapsed_ns - whole_seconds * kNanosecondsPerSecond;
    return clock.Position + whole_seconds * kSampleRateHz +
           rest_ns * kSampleRateHz / kNanosecondsPerSecond;
}

// The first moment at which the playback has reached `position`.
MonotonicTime WhenPlayed(const SoundOutput& output, std::int64_t position) {
    const PlaybackClock clock = output.Clock();
    const std::int64_t samples = position - clock.Position;
    const std::int64_t whole_seconds = FloorDiv(samples, kSampleRateHz);
    const std::int64_t rest = samples - whole_seconds * kSampleRateHz;
    const std::int64_t rest_ns = (rest * kNanosecondsPerSecond + kSampleRateHz - 1) / kSampleRateHz;
    return clock.At + std::chrono::duration_cast<MonotonicTime::duration>(
                          nanoseconds(whole_seconds * kNanosecondsPerSecond + rest_ns));
}

// Brings the cursor onto `output`'s clock. A program that comes back promptly keeps its cursor,
// so that lengths add up exactly; one that has been away starts again a lead ahead of playback.
void CatchUp(const SoundOutput& output) {
    SpeakerState& state = State();
    const std::int64_t playback = PlaybackNow(output);
    const bool same_clock = state.cursor_output == &output && state.cursor_time == &Time();
    if (!same_clock || state.cursor < playback + output.LeadSamples() - output.SlackSamples()) {
        state.cursor = playback + output.LeadSamples();
        state.cursor_output = &output;
        state.cursor_time = &Time();
    }
}

// At exit the sound still runs a lead behind the program: let it play out, so that the end of a
// tune is not cut off, but never hold the exit up for long.
SpeakerState::~SpeakerState() {
    if (device == nullptr || cursor_output != device.get()) {
        return;
    }
    device->Schedule(cursor, 0);
    const MonotonicTime played = WhenPlayed(*device, cursor + device->LeadSamples());
    Time().SleepUntil(std::min(played, Time().Monotonic() + kLongestPlayOut));
}

}  // namespace

namespace testing {

void RecordSpeakerCalls(std::vector<SpeakerCall>* log) {
    State().log = log;
}

void UseSoundOutput(SoundOutput* output) {
    State().test_output = output;
    State().cursor_output = nullptr;
}

}  // namespace testing

}  // namespace platform

void Sound(std::uint16_t tone_hz) {
    using namespace platform;
    Log(testing::SpeakerCallKind::Sound, tone_hz);
    if (tone_hz < kLowestToneHz) {
        return;
    }
    SoundOutput& output = OutputForTone();
    CatchUp(output);
    output.Schedule(State().cursor, tone_hz);
}

void NoSound() {
    using namespace platform;
    Log(testing::SpeakerCallKind::NoSound, 0);
    SoundOutput& output = CurrentOutput();
    CatchUp(output);
    output.Schedule(State().cursor, 0);
}

void Delay(std::uint16_t delay_ms) {
    using namespace platform;
    Log(testing::SpeakerCallKind::Delay, delay_ms);
    if (delay_ms == 0) {
        return;
    }
    const SoundOutput& output = CurrentOutput();
    CatchUp(output);
    State().cursor += delay_ms * kSamplesPerMs;
    // The wait ends when the sound has played up to a lead before the cursor, so the program
    // follows the device's clock, and the next change is again placed a lead ahead.
    const std::int64_t target = State().cursor - output.LeadSamples();
    // Without a device the playback is the monotonic clock itself, which cannot drift from it.
    const nanoseconds slice = &output == &State().silent ? nanoseconds::max() : kLongestWaitSlice;
    for (;;) {
        const MonotonicTime now = Time().Monotonic();
        const MonotonicTime deadline = WhenPlayed(output, target);
        if (now >= deadline) {
            return;
        }
        WaitForInput(std::min(nanoseconds(deadline - now), slice));
    }
}
