#include "platform/sound/speaker.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "clock/alarm.h"
#include "platform/console/console.h"
#include "platform/console/console_test_seam.h"
#include "platform/sound/speaker_test_seam.h"
#include "platform/sound/tone_timeline.h"
#include "tests/support/row_name.h"
#include "tests/support/sound_measure.h"

namespace {

using namespace std::chrono_literals;
using platform::testing::SpeakerCall;
using platform::testing::SpeakerCallKind;

class SpeakerTest : public ::testing::Test {
  protected:
    void SetUp() override { platform::testing::UseTestConsole(clock_); }
    void TearDown() override {
        platform::testing::RecordSpeakerCalls(nullptr);
        platform::testing::UseSoundOutput(nullptr);
        platform::testing::StopTestConsole();
        platform::SetTimeSource(nullptr);
    }

    std::chrono::nanoseconds Elapsed() const { return clock_.Elapsed(); }

    platform::FakeTimeSource clock_{platform::LocalReading{}};
};

TEST_F(SpeakerTest, AlarmTunePlaysTheMessageElementByElement) {
    std::vector<SpeakerCall> log;
    platform::testing::RecordSpeakerCalls(&log);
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
    ASSERT_EQ(expected.size(), 34U * 4U - 1U);
    EXPECT_EQ(dots, 19);
    EXPECT_EQ(total_ms, 20825);
    EXPECT_EQ(log, expected);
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
    const DelayCase& row = GetParam();
    for (int i = 0; i < row.Count; ++i) {
        if (i > 0) {
            clock_.Advance(row.WorkBetween);
        }
        Delay(row.DelayMs);
    }
    EXPECT_EQ(Elapsed(), row.Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DelayTest,
                         ::testing::Values(DelayCase{"BackToBack", 7, 500, 0ms, 3500ms},
                                           DelayCase{"ShortWorkDoesNotAddUp", 7, 500, 3ms, 3500ms},
                                           DelayCase{"AfterALongPauseWaitsInFull", 100, 2, 5000ms,
                                                     5200ms},
                                           DelayCase{"ZeroReturnsAtOnce", 0, 10, 0ms, 0ms}),
                         RowName());

TEST_F(SpeakerTest, KeyPressedDuringADelayWaitsInTheQueue) {
    platform::testing::QueueKeysAfter(50ms, "x");
    Delay(200);
    EXPECT_EQ(Elapsed(), 200ms);
    ASSERT_TRUE(KeyPressed());
    EXPECT_EQ(ReadKey(), 'x');
}

// A device whose playback runs a little fast against the monotonic clock, as some do; it keeps
// every change it is given, with where its playback stood at the time.
class FastDevice final : public platform::SoundOutput {
  public:
    struct Change {
        std::int64_t Position = 0;
        std::uint16_t ToneHz = 0;
        std::int64_t PlaybackThen = 0;
    };

    static constexpr double kSpeed = 1.02;

    std::int64_t LeadSamples() const override { return 100 * platform::kSamplesPerMs; }
    std::int64_t SlackSamples() const override { return 50 * platform::kSamplesPerMs; }
    void Schedule(std::int64_t position, std::uint16_t tone_hz) override {
        changes.push_back({position, tone_hz, Clock().Position});
    }
    platform::PlaybackClock Clock() const override {
        const platform::MonotonicTime now = platform::Time().Monotonic();
        const double seconds = std::chrono::duration<double>(now.time_since_epoch()).count();
        return {static_cast<std::int64_t>(seconds * kSpeed * platform::kSampleRateHz), now};
    }

    std::vector<Change> changes;
};

TEST_F(SpeakerTest, TuneFollowsTheDeviceClockAndIsNeverLate) {
    FastDevice device;
    platform::testing::UseSoundOutput(&device);
    clock_.Advance(3s);  // the device has been playing silence for a while
    PlayAlarmTune();
    const std::size_t first_tune_changes = device.changes.size();
    clock_.Advance(60s);
    PlayAlarmTune();

    for (const auto& change : device.changes) {
        EXPECT_GE(change.Position - change.PlaybackThen, 50 * platform::kSamplesPerMs)
            << "change at " << change.Position << " scheduled too late";
    }
    const auto& first = device.changes.front();
    EXPECT_EQ(first.Position - first.PlaybackThen, device.LeadSamples());
    const auto& second = device.changes[first_tune_changes];
    EXPECT_EQ(second.Position - second.PlaybackThen, device.LeadSamples());

    // The program's time follows the device's playback, not the monotonic clock.
    const double tune_ms = std::chrono::duration<double, std::milli>(Elapsed() - 63s).count() / 2;
    EXPECT_NEAR(tune_ms, 20825.0 / FastDevice::kSpeed, 2.0);

    platform::ToneTimeline timeline;
    for (std::size_t i = 0; i < first_tune_changes; ++i) {
        timeline.Schedule(device.changes[i].Position, device.changes[i].ToneHz);
    }
    std::vector<float> sound(
        static_cast<std::size_t>(device.changes[first_tune_changes - 1].Position));
    timeline.Render(sound);
    const auto runs = sound_measure::SoundStretches(sound_measure::FromFirstToLastTone(sound));
    EXPECT_EQ(runs, sound_measure::ExpectedAlarmStretches());
}

TEST_F(SpeakerTest, ToneOfEighteenHertzOrLessIsIgnored) {
    for (const std::uint16_t tone_hz : std::array<std::uint16_t, 5>{0, 1, 18, 19, 1700}) {
        SCOPED_TRACE(std::to_string(tone_hz) + " Hz");
        FastDevice device;
        platform::testing::UseSoundOutput(&device);
        Sound(tone_hz);
        const bool heard = !device.changes.empty();
        EXPECT_EQ(heard, tone_hz > 18);
        NoSound();
        platform::testing::UseSoundOutput(nullptr);
    }
}

}  // namespace
