#include "clock/clock_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <vector>

#include "clock/clock_face.h"
#include "clock/clock_state.h"
#include "clock/station_clock.h"
#include "platform/console/console.h"
#include "platform/graphics/graph.h"
#include "platform/sound/testing/speaker_scope.h"
#include "tests/clock/clock_display_fixture.h"
#include "tests/support/row_name.h"

namespace clock_test {
namespace {

using namespace std::chrono_literals;
using platform::testing::SpeakerCall;
using platform::testing::SpeakerCallKind;

// Tuesday 7 May 1991, 12:00:58.50, a second and a half before 12:01.
constexpr platform::LocalReading kBeforeMinute{1991, 5, 7, 2, 12, 0, 58, 50};

class ClockLoopTest : public ClockLoopFixture {
  protected:
    ClockLoopTest() : ClockLoopFixture(kBeforeMinute) {}

    // The screen of the banner with these texts drawn on a clear face (none: a clear face).
    std::vector<std::uint8_t> ScreenShowing(const Text& time, const Text& weekday,
                                            const Text& date) {
        platform::testing::ResetGraphics();
        StartGraphics(*Profile);
        DrawBanner(*Profile, Station);
        if (!time.Empty()) {
            DrawClockFace(*Profile, time, weekday, date);
        }
        return Snapshot();
    }

    long SoundCount() const {
        return std::count_if(
            speaker_->Calls().begin(), speaker_->Calls().end(),
            [](const SpeakerCall& call) { return call.Kind == SpeakerCallKind::Sound; });
    }
};

TEST_F(ClockLoopTest, NewMinuteIsDrawnOnTheFaceClearedInSecond59) {
    platform::testing::QueueKeysAfter(2s, "x");
    RunLoop();
    const auto shown = Snapshot();
    EXPECT_EQ(shown, ScreenShowing("12:01", "Tuesday", "May 7, 1991"));
    // The loop left the key for EndClockDisplay.
    EXPECT_EQ(ReadKey(), 'x');
}

TEST_F(ClockLoopTest, ClearComesLateInSecond59) {
    // The key arrives during the wait before the clear; the clear still comes, after 900 ms.
    platform::testing::QueueKeysAfter(800ms, "x");
    RunLoop();
    EXPECT_GE(clock_.Elapsed(), 500ms + 900ms);
    EXPECT_LT(clock_.Elapsed(), 1500ms);
    const auto shown = Snapshot();
    EXPECT_EQ(shown, ScreenShowing("", "", ""));
    EXPECT_EQ(speaker_->Calls(), (std::vector<SpeakerCall>{{SpeakerCallKind::Delay, 900}}));
}

TEST_F(ClockLoopTest, AlarmMinutePlaysTheTuneOnceAndKeysWaitForIt) {
    Options.AlarmHour = 12;
    Options.AlarmMinute = 1;
    // Pressed during the tune; the loop ends on it only afterwards.
    platform::testing::QueueKeysAfter(3s, "x");
    RunLoop();
    EXPECT_EQ(SoundCount(), 34);
    EXPECT_GT(clock_.Elapsed(), 1500ms + 20825ms);
    EXPECT_LT(clock_.Elapsed(), 1500ms + 22s);
    EXPECT_FALSE(AlarmDue);
}

TEST_F(ClockLoopTest, AlarmDoesNotSoundAgainLaterInItsMinute) {
    Options.AlarmHour = 12;
    Options.AlarmMinute = 1;
    platform::testing::QueueKeysAfter(50s, "x");
    RunLoop();
    EXPECT_EQ(SoundCount(), 34);
    const auto shown = Snapshot();
    EXPECT_EQ(shown, ScreenShowing("12:01", "Tuesday", "May 7, 1991"));
}

TEST_F(ClockLoopTest, NoAlarmArgumentMeansNoAlarmAtMidnight) {
    clock_.SetLocal({1991, 5, 7, 2, 23, 59, 58, 0});
    Options = ClockOptions{};
    platform::testing::QueueKeysAfter(5s, "x");
    RunLoop();
    EXPECT_EQ(SoundCount(), 0);
    const auto shown = Snapshot();
    EXPECT_EQ(shown, ScreenShowing("12:00 am", "Wednesday", "May 8, 1991"));
}

// The fake clock, but its local time is set to `to` once `after` has passed: a step of the
// system's clock, or a stop and continue, as the loop sees it.
class SteppedTime final : public platform::TimeSource {
  public:
    SteppedTime(platform::FakeTimeSource& fake, std::chrono::nanoseconds after,
                platform::LocalReading to)
        : fake_(fake), after_(after), to_(to) {}
    platform::LocalReading Local() override {
        if (!stepped_ && fake_.Elapsed() >= after_) {
            stepped_ = true;
            fake_.SetLocal(to_);
        }
        return fake_.Local();
    }
    platform::MonotonicTime Monotonic() override { return fake_.Monotonic(); }
    std::chrono::nanoseconds UntilNextWholeSecond() override {
        return fake_.UntilNextWholeSecond();
    }
    void SleepUntil(platform::MonotonicTime deadline) override { fake_.SleepUntil(deadline); }
    bool IsReal() const override { return false; }

  private:
    platform::FakeTimeSource& fake_;
    std::chrono::nanoseconds after_;
    platform::LocalReading to_;
    bool stepped_ = false;
};

struct TimeStep {
    const char* Name;
    platform::LocalReading From;
    platform::LocalReading To;
    const char* Time;  // what the face shows a few seconds after the step
    const char* Weekday;
    const char* Date;
};

using test_support::PrintTo;

class ClockStepTest : public ClockLoopTest, public ::testing::WithParamInterface<TimeStep> {};

// Whatever the face showed before the step is gone: the screen is the one a clock started at the
// later time shows.
TEST_P(ClockStepTest, FaceAfterAStepShowsOnlyTheNewTime) {
    const TimeStep& step = GetParam();
    clock_.SetLocal(step.From);
    SteppedTime stepped(clock_, 3s, step.To);
    platform::SetTimeSource(&stepped);
    platform::testing::QueueKeysAfter(6s, "x");
    RunLoop();
    platform::SetTimeSource(&clock_);
    const auto shown = Snapshot();
    EXPECT_EQ(shown, ScreenShowing(step.Time, step.Weekday, step.Date));
}

// A time in May 1991; `weekday` 0 is Sunday.
constexpr platform::LocalReading InMay1991(std::uint16_t day, std::uint16_t weekday,
                                           std::uint16_t hour, std::uint16_t minute,
                                           std::uint16_t second) {
    return {1991, 5, day, weekday, hour, minute, second, 0};
}

const TimeStep kTimeSteps[] = {
    {"BackAMinute", InMay1991(7, 2, 12, 1, 10), InMay1991(7, 2, 12, 0, 30), "12:00", "Tuesday",
     "May 7, 1991"},
    {"ForwardMinutes", InMay1991(7, 2, 12, 0, 20), InMay1991(7, 2, 12, 5, 10), "12:05", "Tuesday",
     "May 7, 1991"},
    {"ForwardAcrossMidnight", InMay1991(7, 2, 23, 59, 20), InMay1991(8, 3, 0, 0, 10), "00:00",
     "Wednesday", "May 8, 1991"},
    {"BackAcrossMidnight", InMay1991(8, 3, 0, 0, 20), InMay1991(7, 2, 23, 58, 10), "23:58",
     "Tuesday", "May 7, 1991"},
};

INSTANTIATE_TEST_SUITE_P(Steps, ClockStepTest, ::testing::ValuesIn(kTimeSteps), RowName());

struct EndKeyCase {
    const char* Name;
    std::string Keys;
    std::string Left;  // what stays in the keyboard buffer
};

class EndClockDisplayTest : public ClockLoopTest,
                            public ::testing::WithParamInterface<EndKeyCase> {};

TEST_P(EndClockDisplayTest, ConsumesTheKeyAndGivesBackTheTextScreen) {
    SetTextAttribute(0x1E);
    WriteText("left over");
    platform::testing::QueueKeys(GetParam().Keys);
    RunLoop();
    EndClockDisplay();

    // Graphics is closed and the text screen of the start is back, cleared in grey on black.
    EXPECT_TRUE(platform::testing::LastRestoredMode().Graphics);
    OutTextXY(0, 0, "x");
    EXPECT_EQ(GraphResult(), kGrNoInitGraph);
    EXPECT_EQ(TextAttribute(), 7);
    EXPECT_EQ(platform::testing::RowText(1), std::string(80, ' '));
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 1);

    std::string left;
    while (KeyPressed()) {
        left += static_cast<char>(ReadKey());
    }
    EXPECT_EQ(left, GetParam().Left);
}

INSTANTIATE_TEST_SUITE_P(Keys, EndClockDisplayTest,
                         ::testing::Values(EndKeyCase{"Ordinary", "ab", "b"},
                                           EndKeyCase{"FunctionKey", std::string("\0;", 2), ""},
                                           EndKeyCase{"CursorKeyThenKey", std::string("\0Mz", 3),
                                                      "z"}),
                         RowName());

using ClockLoopDeathTest = ClockLoopTest;

TEST_F(ClockLoopDeathTest, CtrlBreakEndsWithExitCode255) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::testing::QueueBreak();
            RunLoop();
            EndClockDisplay();
        },
        ::testing::ExitedWithCode(255), "");
}

}  // namespace
}  // namespace clock_test
