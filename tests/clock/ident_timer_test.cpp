// The identification timer's rules as a table: a script of starts, stops and looks at whole
// seconds, and at each step what the timer shows and whether a reminder is due.

#include "clock/ident_timer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/row_name.h"

namespace {

using test_support::PrintTo;

// Each row plays a script against one timer, with the time handed in as a number, so an hour's
// count is tested without waiting. At every step the event is applied first, then the text is
// viewed, then the reminder is taken, all at the same second. The timer carries its state from
// step to step, so a step's expected values depend on those before it.
enum class Event { Look, Start, Stop };

struct Step {
    // Seconds need not rise from step to step: one row looks at a second before its start, as
    // after a clock set back.
    std::int64_t At;  // seconds of the system clock
    Event What;
    const char* Shows;
    // True at the first look at or after the end of a period, and false again until the next
    // period ends.
    bool Reminds;
};

struct TimerCase {
    const char* Name;
    // The period in minutes; 0 makes a timer that ignores starts.
    std::int16_t Minutes;
    std::vector<Step> Steps;
};

class IdentTimerTest : public ::testing::TestWithParam<TimerCase> {};

TEST_P(IdentTimerTest, ShowsAndRemindsAsEachStepSays) {
    const TimerCase& row = GetParam();
    // Made once for the row and not for each step, since restarts, stops and repeated reminders
    // only mean something with the earlier steps behind them.
    IdentTimer timer = MakeIdentTimer(row.Minutes);
    for (const Step& step : row.Steps) {
        // A Look matches neither branch and goes straight to the checks below, which every step
        // runs.
        if (step.What == Event::Start) {
            StartIdentTimer(timer, step.At);
        } else if (step.What == Event::Stop) {
            // Stopping needs no time: it drops the count and any later reminder, whenever it
            // comes.
            StopIdentTimer(timer);
        }
        // The text follows the time and not whether the reminder was taken: it stays "ID NOW" at
        // second 601 of a ten-minute count, after the reminder at 600. A failed step does not end
        // the script, so the later ones are reported too.
        EXPECT_EQ(IdentText(ViewIdentTimer(timer, step.At)).ToString(), step.Shows)
            << "at second " << step.At;
        // Taking a reminder uses it up, so this call changes the timer and must be made once for
        // each step. With a second call, a reminder that is due would be answered true and then
        // false.
        EXPECT_EQ(TakeIdentReminder(timer, step.At), step.Reminds) << "at second " << step.At;
    }
}

// Rows write their times as offsets from this start, so with ten minutes the first period ends at
// kT + 600.
constexpr std::int64_t kT = 1'767'603'910;  // some second of the system clock

// Periods are counted from the start, not from the look that noticed them. Started at kT and first
// seen at kT + 1900, a ten-minute timer has passed 600, 1200 and 1800, yet reminds once; the next
// reminder comes at 2400, not 2500. A restart moves that base: started again at 650, it is due at
// 1250. A look at kT - 90 shows the full 10:00 rather than 11:30, and leaves the end at kT + 600.
INSTANTIATE_TEST_SUITE_P(
    Table, IdentTimerTest,
    ::testing::Values(
        TimerCase{"IdleShowsNothingAndNeverReminds",
                  10,
                  {{kT, Event::Look, "", false}, {kT + 3600, Event::Look, "", false}}},
        TimerCase{"CountsDownFromTheWholePeriod",
                  10,
                  {{kT, Event::Start, "ID IN 10:00", false},
                   {kT + 1, Event::Look, "ID IN 9:59", false},
                   {kT + 541, Event::Look, "ID IN 0:59", false},
                   {kT + 599, Event::Look, "ID IN 0:01", false},
                   {kT + 600, Event::Look, "ID NOW", true},
                   {kT + 601, Event::Look, "ID NOW", false}}},
        TimerCase{"UnansweredRemindsAgainEachPeriod",
                  10,
                  {{kT, Event::Start, "ID IN 10:00", false},
                   {kT + 600, Event::Look, "ID NOW", true},
                   {kT + 1199, Event::Look, "ID NOW", false},
                   {kT + 1200, Event::Look, "ID NOW", true},
                   {kT + 1800, Event::Look, "ID NOW", true}}},
        TimerCase{"RestartedWhileCountingCountsTheWholePeriodAgain",
                  10,
                  {{kT, Event::Start, "ID IN 10:00", false},
                   {kT + 300, Event::Start, "ID IN 10:00", false},
                   {kT + 600, Event::Look, "ID IN 5:00", false},
                   {kT + 900, Event::Look, "ID NOW", true}}},
        TimerCase{"RestartedWhileDue",
                  10,
                  {{kT, Event::Start, "ID IN 10:00", false},
                   {kT + 600, Event::Look, "ID NOW", true},
                   {kT + 650, Event::Start, "ID IN 10:00", false},
                   {kT + 1200, Event::Look, "ID IN 0:50", false},
                   {kT + 1250, Event::Look, "ID NOW", true}}},
        TimerCase{"StoppedIsIdleUntilStartedAgain",
                  10,
                  {{kT, Event::Start, "ID IN 10:00", false},
                   {kT + 100, Event::Stop, "", false},
                   {kT + 600, Event::Look, "", false},
                   {kT + 700, Event::Start, "ID IN 10:00", false},
                   {kT + 1300, Event::Look, "ID NOW", true}}},
        TimerCase{"StoppedWhileDueSaysNoMore",
                  10,
                  {{kT, Event::Start, "ID IN 10:00", false},
                   {kT + 600, Event::Look, "ID NOW", true},
                   {kT + 610, Event::Stop, "", false},
                   {kT + 1200, Event::Look, "", false}}},
        // The loop was busy (a tune played) across the moment: the first look after it sees it.
        TimerCase{"AMomentPassedUnseenIsNotLost",
                  10,
                  {{kT, Event::Start, "ID IN 10:00", false},
                   {kT + 598, Event::Look, "ID IN 0:02", false},
                   {kT + 621, Event::Look, "ID NOW", true},
                   {kT + 622, Event::Look, "ID NOW", false}}},
        TimerCase{"SeveralPeriodsUnseenAskForOneReminder",
                  10,
                  {{kT, Event::Start, "ID IN 10:00", false},
                   {kT + 1900, Event::Look, "ID NOW", true},
                   {kT + 1901, Event::Look, "ID NOW", false},
                   {kT + 2400, Event::Look, "ID NOW", true}}},
        TimerCase{"AClockSetBackBeforeTheStartCountsAsTheStart",
                  10,
                  {{kT, Event::Start, "ID IN 10:00", false},
                   {kT - 90, Event::Look, "ID IN 10:00", false},
                   {kT + 600, Event::Look, "ID NOW", true}}},
        TimerCase{"OneMinuteTheFewest",
                  1,
                  {{kT, Event::Start, "ID IN 1:00", false},
                   {kT + 1, Event::Look, "ID IN 0:59", false},
                   {kT + 60, Event::Look, "ID NOW", true},
                   {kT + 120, Event::Look, "ID NOW", true}}},
        TimerCase{"SixtyMinutesTheMost",
                  60,
                  {{kT, Event::Start, "ID IN 60:00", false},
                   {kT + 1, Event::Look, "ID IN 59:59", false},
                   {kT + 3599, Event::Look, "ID IN 0:01", false},
                   {kT + 3600, Event::Look, "ID NOW", true}}},
        // A clock without the timer option never counts, whatever it is told.
        TimerCase{"NoTimerOption",
                  0,
                  {{kT, Event::Start, "", false}, {kT + 600, Event::Look, "", false}}}),
    RowName());

}  // namespace
