// The clock loop with a rig that the test scripts on the test's clock: what the rig's areas and
// the identification timer show once a key ends the loop, and whether the timer's reminder
// sounded, for transmissions, quiet spans and states that cannot be told. Each row runs in
// milliseconds, however many minutes it spans.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "clock/clock_face.h"
#include "clock/clock_loop.h"
#include "clock/clock_state.h"
#include "clock/rig_view.h"
#include "platform/console/console.h"
#include "platform/sound/testing/speaker_scope.h"
#include "tests/clock/clock_display_fixture.h"
#include "tests/support/row_name.h"

namespace clock_test {
namespace {

using namespace std::chrono_literals;
using platform::RigLink;
using platform::RigState;
using platform::testing::SpeakerCall;
using platform::testing::SpeakerCallKind;
using test_support::PrintTo;

// Tuesday 7 May 1991, 12:00:00.50.
constexpr platform::LocalReading kStart{1991, 5, 7, 2, 12, 0, 0, 50};

const RigState kReceiving{RigLink::Receiving, 14'074'000, "USB"};
const RigState kTransmitting{RigLink::Transmitting, 14'074'000, "USB"};
const RigState kCannotTell{};
const RigView kOnTheAir{RigMark::OnTheAir, "14.074 MHz", "USB"};
const RigView kDoubt{RigMark::Unknown, "", ""};

// The rig's state from a moment of the test's clock on.
struct RigStep {
    std::chrono::milliseconds From;
    RigState State;
};

struct RigLoopCase {
    const char* Name;
    std::int16_t IdentMinutes;
    std::vector<RigStep> Rig;  // from the start on
    std::chrono::milliseconds KeyAt;
    const char* Time;  // what the face shows at the end
    RigView RigShows;
    IdentView TimerShows;
    bool Reminded;  // the speaker sent a reminder
};

class ClockLoopRigTest : public ClockLoopFixture,
                         public ::testing::WithParamInterface<RigLoopCase> {
  protected:
    ClockLoopRigTest() : ClockLoopFixture(kStart) {}

    RigState RigNow() const {
        RigState state = GetParam().Rig.front().State;
        for (const RigStep& step : GetParam().Rig) {
            if (clock_.Elapsed() >= step.From) {
                state = step.State;
            }
        }
        return state;
    }

    std::vector<std::uint8_t> ScreenShowing(const Text& time, const RigView& rig,
                                            const IdentView& timer) {
        platform::testing::ResetGraphics();
        StartGraphics(*Profile);
        DrawBanner(*Profile, Station);
        DrawClockFace(*Profile, time, "Tuesday", "May 7, 1991");
        DrawRigView(*Profile, rig);
        if (timer.State != IdentState::Idle) {
            DrawIdentTimer(*Profile, timer);
        }
        return Snapshot();
    }
};

TEST_P(ClockLoopRigTest, ShowsTheRigAndTheTimerFollowsItsTransmissions) {
    const RigLoopCase& row = GetParam();
    Options.IdentMinutes = row.IdentMinutes;
    platform::testing::QueueKeysAfter(row.KeyAt, "x");
    RunLoop([this] { return RigNow(); });
    EXPECT_EQ(ReadKey(), 'x');
    const bool sounded =
        std::any_of(speaker_->Calls().begin(), speaker_->Calls().end(),
                    [](const SpeakerCall& call) { return call.Kind == SpeakerCallKind::Sound; });
    EXPECT_EQ(sounded, row.Reminded);
    // Taken before the expected screen is drawn, which starts the graphics afresh.
    const auto shown = Snapshot();
    EXPECT_EQ(shown, ScreenShowing(row.Time, row.RigShows, row.TimerShows))
        << "expected " << row.Time << ", the rig showing \"" << RigViewText(row.RigShows).ToString()
        << "\" and the timer \"" << IdentText(row.TimerShows).ToString() << "\"";
}

constexpr IdentView kIdle{};
constexpr IdentView kDue{IdentState::Due, 0};
constexpr IdentView Left(std::int64_t seconds) {
    return {IdentState::Counting, seconds};
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClockLoopRigTest,
    ::testing::Values(
        RigLoopCase{"ReceivingLeavesThePlainClock",
                    5,
                    {{0ms, kReceiving}},
                    3200ms,
                    "12:00",
                    RigView{},
                    kIdle,
                    false},
        // Seen at the pass of 12:00:02, which starts the count of five minutes.
        RigLoopCase{"ATransmissionShowsOnTheAirAndStartsTheCount",
                    5,
                    {{0ms, kReceiving}, {1000ms, kTransmitting}},
                    10200ms,
                    "12:00",
                    kOnTheAir,
                    Left(292),
                    false},
        RigLoopCase{"WithoutTheTimerOnlyTheMarkFollows",
                    0,
                    {{0ms, kReceiving}, {1000ms, kTransmitting}},
                    5200ms,
                    "12:00",
                    kOnTheAir,
                    kIdle,
                    false},
        // A state that cannot be told neither starts nor ends a transmission.
        RigLoopCase{"AnUnknownStateLeavesTheCountAsItWas",
                    5,
                    {{0ms, kReceiving}, {1000ms, kTransmitting}, {3000ms, kCannotTell}},
                    10200ms,
                    "12:00",
                    kDoubt,
                    Left(292),
                    false},
        RigLoopCase{"AnUnknownStateStartsNoCount",
                    5,
                    {{0ms, kCannotTell}},
                    10200ms,
                    "12:00",
                    kDoubt,
                    kIdle,
                    false},
        // Transmissions within the communication leave the count as it runs; it runs out and
        // the reminder is sent.
        RigLoopCase{"TransmissionsWhileCountingLeaveTheCountToRunOut",
                    1,
                    {{0ms, kReceiving},
                     {1000ms, kTransmitting},
                     {3000ms, kReceiving},
                     {20000ms, kTransmitting},
                     {30000ms, kReceiving}},
                    65200ms,
                    "12:01",
                    RigView{},
                    kDue,
                    true},
        // Quiet for the count's length after the last transmission: the communication is over.
        RigLoopCase{"AQuietSpanOfTheCountsLengthEndsTheCommunication",
                    1,
                    {{0ms, kReceiving}, {1000ms, kTransmitting}, {3000ms, kReceiving}},
                    90200ms,
                    "12:01",
                    RigView{},
                    kIdle,
                    true},
        RigLoopCase{"TheNextTransmissionStartsANewCount",
                    1,
                    {{0ms, kReceiving},
                     {1000ms, kTransmitting},
                     {3000ms, kReceiving},
                     {100000ms, kTransmitting}},
                    110200ms,
                    "12:01",
                    kOnTheAir,
                    Left(51),
                    true},
        // The count runs out at 12:01:02 and the reminder sounds until 12:01:15. The operator
        // keys up during it, which is seen at 12:01:05 and starts a new count, and the key that
        // ends the clock comes before the over ends.
        RigLoopCase{"OnTheAirShowsWhileTheReminderSounds",
                    1,
                    {{0ms, kReceiving},
                     {1000ms, kTransmitting},
                     {3000ms, kReceiving},
                     {64000ms, kTransmitting},
                     {70000ms, kReceiving}},
                    66200ms,
                    "12:01",
                    kOnTheAir,
                    Left(59),
                    true}),
    RowName());

}  // namespace
}  // namespace clock_test
