#include "platform/sound/speaker.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "clock/alarm.h"
#include "platform/console/console.h"
#include "platform/console/console_test_seam.h"
#include "platform/sound/testing/speaker_scope.h"
#include "platform/sound/tone_timeline.h"
#include "tests/support/row_name.h"
#include "tests/support/sound_measure.h"

namespace {

using namespace std::chrono_literals;
using platform::StreamStart;
using platform::testing::SpeakerCall;
using platform::testing::SpeakerCallKind;
using platform::testing::SpeakerScope;

// A device whose streams it is told how to open; each new stream's playback starts at sample 0
// and may run a little fast against the monotonic clock, as some do, and is heard `heard_after`
// samples after it is played; a stalled one plays no further. It keeps every change it is given,
// with where its playback stood at the time.
class FakeDevice final : public platform::SoundOutput {
  public:
    // Position minus PlaybackThen is how far ahead of the playback a change was made, which the
    // timing tests measure.
    struct Change {
        std::int64_t Position = 0;
        std::uint16_t ToneHz = 0;
        std::int64_t PlaybackThen = 0;
    };

    explicit FakeDevice(std::vector<StreamStart> answers = {StreamStart::Opened},
                        double speed = 1.0)
        : answers_(std::move(answers)), speed_(speed) {}

    StreamStart Open() override {
        const StreamStart answer =
            opens_ < answers_.size() ? answers_[opens_] : StreamStart::Continued;
        ++opens_;
        if (answer != StreamStart::Continued && while_opening) {
            while_opening();
        }
        if (answer == StreamStart::Opened) {
            stream_start_ = platform::Time().Monotonic();
        }
        return answer;
    }
    std::int64_t LeadSamples() const override { return 100 * platform::kSamplesPerMs; }
    std::int64_t SlackSamples() const override { return 50 * platform::kSamplesPerMs; }
    void Schedule(std::int64_t position, std::uint16_t tone_hz) override {
        changes.push_back({position, tone_hz, Clock().Position});
    }
    std::int64_t HeardAfterSamples() const override { return heard_after; }
    platform::PlaybackClock Clock() const override {
        const platform::MonotonicTime now = platform::Time().Monotonic();
        if (stalled_at) {
            return {*stalled_at, now};
        }
        const double seconds = std::chrono::duration<double>(now - stream_start_).count();
        return {static_cast<std::int64_t>(seconds * speed_ * platform::kSampleRateHz), now};
    }
    void Stall() { stalled_at = Clock().Position; }

    std::vector<Change> changes;
    std::int64_t heard_after = 0;
    std::optional<std::int64_t> stalled_at;
    // What happens while a new stream is asked for, such as time passing.
    std::function<void()> while_opening;

  private:
    std::vector<StreamStart> answers_;
    std::size_t opens_ = 0;
    double speed_ = 1.0;
    platform::MonotonicTime stream_start_{};
};

// The sound that `changes[from, to)` make, as stretches of tone and silence.
std::vector<sound_measure::Stretch> PlayedStretches(const std::vector<FakeDevice::Change>& changes,
                                                    std::size_t from, std::size_t to) {
    platform::ToneTimeline timeline;
    for (std::size_t i = from; i < to; ++i) {
        timeline.Schedule(changes[i].Position, changes[i].ToneHz);
    }
    // The sound ends at the last change, which in a finished tune is the one to silence. The range
    // must not be empty, as its last change sets the length.
    std::vector<float> sound(static_cast<std::size_t>(changes[to - 1].Position));
    timeline.Render(sound);
    return sound_measure::SoundStretches(sound_measure::FromFirstToLastTone(sound));
}

class SpeakerTest : public ::testing::Test {
  protected:
    void SetUp() override { platform::testing::UseTestConsole(clock_); }
    void TearDown() override { platform::testing::StopTestConsole(); }

    std::chrono::nanoseconds Elapsed() const { return clock_.Elapsed(); }

    platform::FakeTimeSource clock_{platform::LocalReading{}};
};

TEST_F(SpeakerTest, AlarmTunePlaysTheMessageElementByElement) {
    const SpeakerScope speaker;
    PlayAlarmTune();

    std::vector<SpeakerCall> expected;
    std::int64_t total_ms = 0;
    int dots = 0;
    for (const auto& element : sound_measure::ExpectedAlarmElements()) {
        expected.push_back({SpeakerCallKind::Sound, 1700});
        expected.push_back({SpeakerCallKind::Delay, static_cast<std::uint16_t>(element.ToneMs)});
        expected.push_back({SpeakerCallKind::NoSound, 0});
        if (element.SilenceMs != 0) {
            expected.push_back(
                {SpeakerCallKind::Delay, static_cast<std::uint16_t>(element.SilenceMs)});
        }
        total_ms += element.ToneMs + element.SilenceMs;
        dots += element.Dash ? 0 : 1;
    }
    expected.push_back({SpeakerCallKind::WaitUntilHeard, 0});
    ASSERT_EQ(expected.size(), 34U * 4U);
    EXPECT_EQ(dots, 19);
    EXPECT_EQ(total_ms, 20825);
    EXPECT_EQ(speaker.Calls(), expected);
    EXPECT_EQ(Elapsed(), 20825ms);
}

struct DelayCase {
    const char* Name = "";
    std::uint16_t DelayMs = 0;
    int Count = 0;
    std::chrono::milliseconds WorkBetween{0};  // the program's own time between two delays
    std::chrono::milliseconds Expected{0};     // from the first call to the last one's return
};

using test_support::PrintTo;

class DelayTest : public SpeakerTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayTest, WaitsOnARunningDeadline) {
    const SpeakerScope speaker;
    const DelayCase& row = GetParam();
    for (int i = 0; i < row.Count; ++i) {
        // Work falls between delays, so 500 delays have 499 gaps.
        if (i > 0) {
            clock_.Advance(row.WorkBetween);
        }
        Delay(row.DelayMs);
    }
    EXPECT_EQ(Elapsed(), row.Expected);
}

// In ShortWorkDoesNotAddUp, 499 gaps of 3 ms would add 1497 ms if each delay began afresh; the
// running deadline absorbs them and the total stays 7 * 500 = 3500 ms. A 5000 ms pause has outrun
// the deadline, so the second delay is waited in full: 100 + 5000 + 100 = 5200 ms.
INSTANTIATE_TEST_SUITE_P(Cases, DelayTest,
                         ::testing::Values(DelayCase{"BackToBack", 7, 500, 0ms, 3500ms},
                                           DelayCase{"ShortWorkDoesNotAddUp", 7, 500, 3ms, 3500ms},
                                           DelayCase{"AfterALongPauseWaitsInFull", 100, 2, 5000ms,
                                                     5200ms},
                                           DelayCase{"ZeroReturnsAtOnce", 0, 10, 0ms, 0ms}),
                         RowName());

TEST_F(SpeakerTest, KeyPressedDuringADelayWaitsInTheQueue) {
    const SpeakerScope speaker;
    // The key comes 50 ms into the delay, which must neither end early nor swallow it.
    platform::testing::QueueKeysAfter(50ms, "x");
    Delay(200);
    EXPECT_EQ(Elapsed(), 200ms);
    ASSERT_TRUE(KeyPressed());
    EXPECT_EQ(ReadKey(), 'x');
}

TEST_F(SpeakerTest, TuneFollowsTheDeviceClockAndIsNeverLate) {
    constexpr double kSpeed = 1.02;
    FakeDevice device({StreamStart::Opened}, kSpeed);
    std::size_t first_tune_changes = 0;
    {
        const SpeakerScope speaker(&device);
        clock_.Advance(3s);  // the device has been playing silence for a while
        PlayAlarmTune();
        first_tune_changes = device.changes.size();
        clock_.Advance(60s);
        PlayAlarmTune();
    }

    for (const auto& change : device.changes) {
        EXPECT_GE(change.Position - change.PlaybackThen, 50 * platform::kSamplesPerMs)
            << "change at " << change.Position << " scheduled too late";
    }
    const auto& first = device.changes.front();
    EXPECT_EQ(first.Position - first.PlaybackThen, device.LeadSamples());
    const auto& second = device.changes[first_tune_changes];
    EXPECT_EQ(second.Position - second.PlaybackThen, device.LeadSamples());

    // The program's time follows the device's playback, not the monotonic clock; each tune ends
    // once the device has played its lead too.
    const double tune_ms = std::chrono::duration<double, std::milli>(Elapsed() - 63s).count() / 2;
    EXPECT_NEAR(tune_ms, (20825.0 + 100.0) / kSpeed, 2.0);
    EXPECT_EQ(PlayedStretches(device.changes, 0, first_tune_changes),
              sound_measure::ExpectedAlarmStretches());
}

// A tune handed on with DelayAhead, each change made at the time it gave (the program waiting on
// its own meanwhile), lands on a fast device's timeline exactly where Delay's would, each change
// still early enough ahead of its playback to be rendered whole; the time given is aimed once, so
// it may miss the device's speed by its 2 % over a step, where Delay aims again as it waits.
TEST_F(SpeakerTest, DelayAheadTimesATuneAsDelayDoes) {
    constexpr double kSpeed = 1.02;
    struct Step {
        std::uint16_t ToneHz;
        std::uint16_t Ms;
    };
    const std::vector<Step> steps{{1700, 300}, {0, 100},   {1700, 75},
                                  {0, 600},    {1700, 75}, {0, 2000}};
    const auto play = [&](bool ahead) {
        FakeDevice device({StreamStart::Opened}, kSpeed);
        const SpeakerScope speaker(&device);
        const auto started = Elapsed();
        for (const Step& step : steps) {
            if (step.ToneHz != 0) {
                Sound(step.ToneHz);
            } else {
                NoSound();
            }
            if (!ahead) {
                Delay(step.Ms);
                continue;
            }
            const platform::MonotonicTime next = DelayAhead(step.Ms);
            if (next > clock_.Monotonic()) {
                clock_.Advance(next - clock_.Monotonic());
            }
        }
        return std::pair(device.changes, Elapsed() - started);
    };
    const auto [by_delay, delay_took] = play(false);
    clock_.Advance(60s);
    const auto [by_delay_ahead, delay_ahead_took] = play(true);
    ASSERT_EQ(by_delay_ahead.size(), by_delay.size());
    for (std::size_t i = 0; i < by_delay.size(); ++i) {
        SCOPED_TRACE("change " + std::to_string(i));
        EXPECT_EQ(by_delay_ahead[i].Position, by_delay[i].Position);
        EXPECT_EQ(by_delay_ahead[i].ToneHz, by_delay[i].ToneHz);
        EXPECT_GE(by_delay_ahead[i].Position - by_delay_ahead[i].PlaybackThen,
                  50 * platform::kSamplesPerMs);
    }
    const double took_ratio = std::chrono::duration<double>(delay_ahead_took).count() /
                              std::chrono::duration<double>(delay_took).count();
    EXPECT_NEAR(took_ratio, 1.0, kSpeed - 1.0);
}

// The sound server did not answer at the first alarm, until the wait for it ended, and is back at
// the second.
TEST_F(SpeakerTest, TuneWithoutAStreamIsSilentOnItsOwnTimeAndTheNextOneTriesAgain) {
    FakeDevice device({StreamStart::Failed, StreamStart::Opened});
    // Applies to both openings. In the first tune these 3 s come out of its own time, leaving
    // 17825 ms to wait; in the second they pass before the new stream's playback starts.
    device.while_opening = [this] { clock_.Advance(3s); };
    const SpeakerScope speaker(&device);
    PlayAlarmTune();
    EXPECT_TRUE(device.changes.empty());
    EXPECT_EQ(Elapsed(), 20825ms) << "the tune ends on time";

    clock_.Advance(60s);
    PlayAlarmTune();
    ASSERT_FALSE(device.changes.empty());
    const auto& first = device.changes.front();
    EXPECT_EQ(first.Position - first.PlaybackThen, device.LeadSamples());
    EXPECT_EQ(PlayedStretches(device.changes, 0, device.changes.size()),
              sound_measure::ExpectedAlarmStretches());
}

// A stream that closed during a long silence: the next tone goes on a new stream, whose clock
// starts afresh, a lead ahead of its playback.
TEST_F(SpeakerTest, ToneOnAReopenedStreamStartsALeadAhead) {
    // With a single answer the second tone would get Continued, and the playback would stand at
    // 5075 ms instead of 0.
    FakeDevice device({StreamStart::Opened, StreamStart::Opened});
    const SpeakerScope speaker(&device);
    Sound(1700);
    Delay(75);
    NoSound();
    Delay(5000);
    Sound(1700);
    // Tone, silence, and the tone on the new stream.
    ASSERT_EQ(device.changes.size(), 3U);
    const auto& last = device.changes.back();
    EXPECT_EQ(last.PlaybackThen, 0);
    EXPECT_EQ(last.Position, device.LeadSamples());
}

// The tune returns once the device has played it and its queue has passed, not once its last
// change was handed over; a silence that follows at once still follows on from its end, while a
// tone that follows at once starts a lead ahead, since its place on the stream was played out.
TEST_F(SpeakerTest, TuneEndsWhenItsLastToneHasBeenHeard) {
    FakeDevice device;
    device.heard_after = 300 * platform::kSamplesPerMs;
    SpeakerScope speaker(&device);
    PlayAlarmTune();
    const std::int64_t tune_end = device.changes.back().Position;
    EXPECT_EQ(tune_end, device.LeadSamples() + 20825 * platform::kSamplesPerMs);
    // The lead, the tune and what the device holds; the clock's conversions round up a nanosecond.
    EXPECT_GE(Elapsed(), 100ms + 20825ms + 300ms);
    EXPECT_LT(Elapsed(), 100ms + 20825ms + 300ms + 1us);
    EXPECT_LE(speaker.Used().HeardAt(), platform::Time().Monotonic());

    PauseBetweenMessages();
    Sound(1700);
    EXPECT_EQ(device.changes.back().Position, tune_end + 2000 * platform::kSamplesPerMs);
    Delay(75);
    NoSound();
    WaitUntilHeard();
    Sound(1700);
    const auto& late = device.changes.back();
    EXPECT_EQ(late.Position - late.PlaybackThen, device.LeadSamples());
    NoSound();
}

// A stream that stops playing holds the wait a second past the time expected at most.
TEST_F(SpeakerTest, WaitForAStalledStreamToBeHeardIsBounded) {
    FakeDevice device;
    device.heard_after = 300 * platform::kSamplesPerMs;
    SpeakerScope speaker(&device);
    Sound(1700);
    Delay(75);
    NoSound();
    device.Stall();
    const auto expected = speaker.Used().HeardAt() - platform::Time().Monotonic();
    const auto before = Elapsed();
    WaitUntilHeard();
    EXPECT_EQ(Elapsed() - before, expected + 1s);
}

TEST_F(SpeakerTest, ToneOfEighteenHertzOrLessIsIgnored) {
    // 18 and 19 stand on either side of the limit.
    for (const std::uint16_t tone_hz : std::array<std::uint16_t, 5>{0, 1, 18, 19, 1700}) {
        SCOPED_TRACE(std::to_string(tone_hz) + " Hz");
        FakeDevice device;
        const SpeakerScope speaker(&device);
        Sound(tone_hz);
        // Taken before NoSound, whose own change could otherwise be mistaken for a tone.
        const bool heard = !device.changes.empty();
        EXPECT_EQ(heard, tone_hz > 18);
        NoSound();
    }
}

}  // namespace
