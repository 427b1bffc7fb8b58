/*
 * Checks the samples a ToneTimeline renders against the tones scheduled on it. Each test schedules
 * changes at sample positions, a frequency to start a tone and 0 to end it, then takes the sound
 * out through the Render helper. The timeline keeps its place between render calls, so a sound can
 * be drawn in many buffers, and a second look at the same schedule needs a fresh timeline. The
 * result is then reduced to stretches of sound and silence, a peak level or a frequency, and
 * compared with what was scheduled.
 */
#include "platform/sound/tone_timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/sound_measure.h"

namespace {

using platform::kSamplesPerMs;
using platform::ToneTimeline;
using sound_measure::Stretch;

constexpr std::uint16_t kAlarmHz = 1700;
constexpr std::int64_t kStartSample = 1000;

// The alarm's tones and silences laid on a timeline from `kStartSample`; gives the sample just
// after its last tone.
std::int64_t ScheduleAlarm(ToneTimeline& timeline) {
    std::int64_t position = kStartSample;
    for (const auto& element : sound_measure::ExpectedAlarmElements()) {
        // The next tone starts where the silence before it ends, so the changes are scheduled in
        // rising order of position.
        timeline.Schedule(position, kAlarmHz);
        position += element.ToneMs * kSamplesPerMs;
        timeline.Schedule(position, 0);
        position += element.SilenceMs * kSamplesPerMs;
    }
    return position;
}

std::vector<float> Render(ToneTimeline& timeline, std::int64_t total, std::size_t buffer_samples) {
    std::vector<float> sound(static_cast<std::size_t>(total));
    // The last buffer is cut to what remains: 201 samples in buffers of 64 give three full ones
    // and one of 9. A buffer size of 0 would never advance.
    for (std::size_t from = 0; from < sound.size(); from += buffer_samples) {
        const std::size_t count = std::min(buffer_samples, sound.size() - from);
        timeline.Render(std::span<float>(sound).subspan(from, count));
    }
    return sound;
}

float PeakIn(std::span<const float> samples) {
    float peak = 0.0F;
    for (const float sample : samples) {
        // The absolute value lets the negative half of a wave count as well; an empty span gives
        // 0.
        peak = std::max(peak, std::abs(sample));
    }
    return peak;
}

TEST(ToneTimelineTest, AlarmSoundsEachToneAndSilenceForExactlyItsSamples) {
    ToneTimeline timeline;
    const std::int64_t end = ScheduleAlarm(timeline);
    const std::vector<float> sound = Render(timeline, end + 2000, 1024);

    std::vector<Stretch> expected{{false, kStartSample}};
    const auto alarm = sound_measure::ExpectedAlarmStretches();
    expected.insert(expected.end(), alarm.begin(), alarm.end());
    expected.push_back({false, 2000});
    EXPECT_EQ(sound_measure::SoundStretches(sound), expected);
}

class BufferSizeTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(BufferSizeTest, SoundDoesNotDependOnTheBufferSize) {
    ToneTimeline whole;
    const std::int64_t end = ScheduleAlarm(whole) + 1000;
    // One call renders the whole sound as the reference. The other timeline gets the same schedule
    // and length, so the two can be compared sample by sample.
    const std::vector<float> reference = Render(whole, end, static_cast<std::size_t>(end));

    ToneTimeline buffered;
    ScheduleAlarm(buffered);
    const std::vector<float> sound = Render(buffered, end, GetParam());
    const auto first_difference = std::mismatch(sound.begin(), sound.end(), reference.begin());
    EXPECT_EQ(first_difference.first, sound.end())
        << "first differing sample " << (first_difference.first - sound.begin());
}

INSTANTIATE_TEST_SUITE_P(CallbackSizes, BufferSizeTest, ::testing::Values(1, 441, 1024, 4096));

// Every tone, however short, is heard for exactly its samples; its first and last are quiet.
TEST(ToneTimelineTest, ToneOfAnyLengthSoundsForExactlyItsSamples) {
    // At 48 samples a millisecond, a rise and a fall of 5 ms take 480 samples together, so 479,
    // 480 and 481 lie around the length where both just fit.
    for (const std::int64_t length : {1, 2, 143, 479, 480, 481, 3600}) {
        SCOPED_TRACE("tone of " + std::to_string(length) + " samples");
        ToneTimeline timeline;
        timeline.Schedule(100, kAlarmHz);
        timeline.Schedule(100 + length, 0);
        const std::vector<float> sound = Render(timeline, length + 200, 64);
        const std::vector<Stretch> expected{{false, 100}, {true, length}, {false, 100}};
        EXPECT_EQ(sound_measure::SoundStretches(sound), expected);
        // The edge samples must stay below 0.001 and yet count as sound in the stretches above.
        // For a length of 1 both checks read sample 100.
        EXPECT_LT(std::abs(sound[100]), 1e-3F);
        EXPECT_LT(std::abs(sound[static_cast<std::size_t>(99 + length)]), 1e-3F);
    }
}

TEST(ToneTimelineTest, ToneRisesAndFallsOverAboutFiveMillisecondsWithoutAClick) {
    ToneTimeline timeline;
    const std::int64_t tone = 300 * kSamplesPerMs;
    timeline.Schedule(0, kAlarmHz);
    timeline.Schedule(tone, 0);
    // Rendering stops exactly where the tone ends, so the last millisecond of the sound is the end
    // of the release, not silence.
    const std::vector<float> sound = Render(timeline, tone, 4096);
    const std::span<const float> all(sound);
    const auto ms = [](std::int64_t count) {
        return static_cast<std::size_t>(count * kSamplesPerMs);
    };

    // The level from 100 to 200 ms is far from both edges and serves as the measure for the checks
    // below.
    const float steady = PeakIn(all.subspan(ms(100), ms(100)));
    EXPECT_NEAR(steady, platform::kToneAmplitude, 0.01F);
    EXPECT_LT(PeakIn(all.first(ms(1))), 0.1F * steady) << "onset too abrupt";
    EXPECT_LT(PeakIn(all.last(ms(1))), 0.1F * steady) << "release too abrupt";
    EXPECT_LT(PeakIn(all.subspan(ms(3), ms(1))), 0.95F * steady) << "edge shorter than 5 ms";
    EXPECT_GT(PeakIn(all.subspan(ms(5), ms(1))), 0.99F * steady) << "edge longer than 5 ms";
    // The millisecond from 294 to 295 ends 5 ms before the tone does, which mirrors the check at 5
    // ms after the onset.
    EXPECT_GT(PeakIn(all.subspan(ms(294), ms(1))), 0.99F * steady) << "edge longer than 5 ms";
}

TEST(ToneTimelineTest, ToneHasItsPitch) {
    for (const std::uint16_t tone_hz : std::array<std::uint16_t, 3>{440, 1700, 3000}) {
        SCOPED_TRACE(std::to_string(tone_hz) + " Hz");
        ToneTimeline timeline;
        timeline.Schedule(0, tone_hz);
        const std::vector<float> sound = Render(timeline, platform::kSampleRateHz, 1024);
        EXPECT_NEAR(sound_measure::MeasuredFrequencyHz(sound, 48'000.0), tone_hz, 1.0);
    }
}

// A stop that arrives after its moment has been rendered must still stop the tone.
TEST(ToneTimelineTest, LateStopEndsTheToneAtOnce) {
    ToneTimeline timeline;
    timeline.Schedule(0, kAlarmHz);
    Render(timeline, 1000, 1000);
    timeline.Schedule(500, 0);
    const std::vector<float> after = Render(timeline, 1000, 1000);
    // An exact 0 means that not even a fade may follow the late stop.
    EXPECT_EQ(PeakIn(after), 0.0F);
}

}  // namespace
