/*
 * Checks what the clock's face says for a local reading, and when its alarm sounds. Each test
 * builds a ClockReading and ClockOptions, passes them with the hours to UTC to ConvertReading, and
 * looks at the returned texts or at the alarm flag that the call sets. One table holds chosen
 * dates for the three ways of showing time, and a seeded random run compares the UTC conversion
 * with the calendar of std::chrono. The alarm has a table of its own, and a sweep over a whole day
 * shows that without an alarm time it stays silent.
 */
#include "clock/time_model.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "clock/clock_options.h"
#include "tests/support/row_name.h"

namespace {

using test_support::PrintTo;

// The three ways of showing time that the tests tell apart. OptionsFor turns them into the two
// flags of ClockOptions.
enum class Mode { TwelveHour, Military, Zulu };

// Zulu sets both flags, Military only MilitaryTime, and TwelveHour neither. The alarm's hour and
// minute keep their defaults, which NoAlarmArgument relies on for options with no alarm given.
ClockOptions OptionsFor(Mode mode) {
    ClockOptions options;
    options.MilitaryTime = mode != Mode::TwelveHour;
    options.ZuluTime = mode == Mode::Zulu;
    return options;
}

// A local date and time written with the year first, for readable rows. DayOfWeek counts from 0
// for Sunday to 6 for Saturday and must fit the date, since the expected weekday is reckoned from
// it.
struct Local {
    std::uint16_t Year, Month, Day, DayOfWeek, Hour, Minute;
};

// Puts the fields into ClockReading's order, which begins with the time. The default second, 30,
// lies outside the first two seconds of a minute, so the face rows stay clear of the alarm.
ClockReading ReadingAt(const Local& local, std::uint16_t second = 30) {
    return {local.Hour, local.Minute, second, local.Year, local.Month, local.Day, local.DayOfWeek};
}

struct FaceCase {
    const char* Name;
    Local At;
    // The hours to add to local time to get UTC, so they are positive where local time is behind
    // UTC. Only Zulu rows are changed by them.
    std::int16_t HoursToUTC;
    Mode ShownIn;
    const char* Time;
    const char* Weekday;
    const char* Date;
};

class FaceTextTest : public ::testing::TestWithParam<FaceCase> {};

// Converts one reading and compares the three texts. ConvertReading also needs a place for its
// alarm flag, which is not looked at here.
TEST_P(FaceTextTest, ShowsItsTexts) {
    const FaceCase& row = GetParam();
    ClockReading reading = ReadingAt(row.At);
    bool alarm_due = false;
    const ClockFaceTexts texts =
        ConvertReading(reading, OptionsFor(row.ShownIn), row.HoursToUTC, alarm_due);
    EXPECT_EQ(texts.TimeText.ToString(), row.Time);
    EXPECT_EQ(texts.WeekdayText.ToString(), row.Weekday);
    EXPECT_EQ(texts.DateText.ToString(), row.Date);
}

// The time of 0:00 is only a filler that At replaces. The 2 is Tuesday.
constexpr Local kTuesday7May1991{1991, 5, 7, 2, 0, 0};

// The day comes in by value, so the shared constant is not touched and each row gets its own copy
// with the time filled in.
Local At(Local day, std::uint16_t hour, std::uint16_t minute) {
    day.Hour = hour;
    day.Minute = minute;
    return day;
}

// The UTC rows step over each kind of boundary, forwards and back. 21:30 on 31 December 1990 plus
// 5 hours is 26:30, hence 02:30 on 1 January 1991, with year, month, day and weekday all moving.
// The year 2000 has a 29 February and 2100 has none, so both century rules are met. For the limit
// of 23 hours, 10:00 with 30 counts as 10 + 23 = 33, which is 09:00 the next day, and with -300 as
// 10 - 23 = -13, which is 11:00 the day before.
INSTANTIATE_TEST_SUITE_P(
    Table, FaceTextTest,
    ::testing::Values(FaceCase{"Midnight12h", At(kTuesday7May1991, 0, 5), 0, Mode::TwelveHour,
                               "12:05 am", "Tuesday", "May 7, 1991"},
                      FaceCase{"Morning12h", At(kTuesday7May1991, 9, 5), 0, Mode::TwelveHour,
                               "9:05 am", "Tuesday", "May 7, 1991"},
                      FaceCase{"Noon12h", At(kTuesday7May1991, 12, 0), 0, Mode::TwelveHour,
                               "12:00 pm", "Tuesday", "May 7, 1991"},
                      FaceCase{"Afternoon12h", At(kTuesday7May1991, 13, 7), 0, Mode::TwelveHour,
                               "1:07 pm", "Tuesday", "May 7, 1991"},
                      FaceCase{"LastMinute12h", At(kTuesday7May1991, 23, 59), 0, Mode::TwelveHour,
                               "11:59 pm", "Tuesday", "May 7, 1991"},
                      // 12-hour and MT modes never apply the hours to UTC.
                      FaceCase{"LocalIgnoresOffset12h", At(kTuesday7May1991, 23, 59), 5,
                               Mode::TwelveHour, "11:59 pm", "Tuesday", "May 7, 1991"},
                      FaceCase{"MidnightMT", At(kTuesday7May1991, 0, 5), 5, Mode::Military, "00:05",
                               "Tuesday", "May 7, 1991"},
                      FaceCase{"MorningMT", At(kTuesday7May1991, 9, 5), 0, Mode::Military, "09:05",
                               "Tuesday", "May 7, 1991"},
                      FaceCase{"AfternoonMT", At(kTuesday7May1991, 13, 7), 0, Mode::Military,
                               "13:07", "Tuesday", "May 7, 1991"},
                      FaceCase{"OffsetZeroZT", At(kTuesday7May1991, 14, 5), 0, Mode::Zulu,
                               "14:05 UTC", "Tuesday", "May 7, 1991"},
                      FaceCase{"NewYearZT",
                               {1990, 12, 31, 1, 21, 30},
                               5,
                               Mode::Zulu,
                               "02:30 UTC",
                               "Tuesday",
                               "January 1, 1991"},
                      FaceCase{"Hour23NoCarryZT",
                               {1990, 12, 31, 1, 18, 59},
                               5,
                               Mode::Zulu,
                               "23:59 UTC",
                               "Monday",
                               "December 31, 1990"},
                      FaceCase{"IntoLeapDayZT",
                               {1992, 2, 28, 5, 16, 0},
                               8,
                               Mode::Zulu,
                               "00:00 UTC",
                               "Saturday",
                               "February 29, 1992"},
                      FaceCase{"PastFebruary28ZT",
                               {1991, 2, 28, 4, 16, 0},
                               8,
                               Mode::Zulu,
                               "00:00 UTC",
                               "Friday",
                               "March 1, 1991"},
                      FaceCase{"IntoLeapDay2000ZT",
                               {2000, 2, 28, 1, 16, 0},
                               8,
                               Mode::Zulu,
                               "00:00 UTC",
                               "Tuesday",
                               "February 29, 2000"},
                      FaceCase{"Century2100NotLeapZT",
                               {2100, 2, 28, 0, 16, 0},
                               8,
                               Mode::Zulu,
                               "00:00 UTC",
                               "Monday",
                               "March 1, 2100"},
                      FaceCase{"NewMonthZT",
                               {1991, 4, 30, 2, 22, 0},
                               3,
                               Mode::Zulu,
                               "01:00 UTC",
                               "Wednesday",
                               "May 1, 1991"},
                      FaceCase{"SaturdayToSundayZT",
                               {1991, 1, 5, 6, 21, 30},
                               5,
                               Mode::Zulu,
                               "02:30 UTC",
                               "Sunday",
                               "January 6, 1991"},
                      FaceCase{"BackIntoLeapDayZT",
                               {1992, 3, 1, 0, 3, 10},
                               -5,
                               Mode::Zulu,
                               "22:10 UTC",
                               "Saturday",
                               "February 29, 1992"},
                      FaceCase{"BackToFebruary28ZT",
                               {1991, 3, 1, 5, 3, 10},
                               -5,
                               Mode::Zulu,
                               "22:10 UTC",
                               "Thursday",
                               "February 28, 1991"},
                      FaceCase{"BackAcrossNewYearZT",
                               {1991, 1, 1, 2, 2, 0},
                               -5,
                               Mode::Zulu,
                               "21:00 UTC",
                               "Monday",
                               "December 31, 1990"},
                      FaceCase{"BackToLastMonthZT",
                               {1991, 5, 1, 3, 1, 0},
                               -3,
                               Mode::Zulu,
                               "22:00 UTC",
                               "Tuesday",
                               "April 30, 1991"},
                      // Hours to UTC beyond 23 either way count as 23.
                      FaceCase{"OffsetAbove23ZT",
                               {1991, 5, 7, 2, 10, 0},
                               30,
                               Mode::Zulu,
                               "09:00 UTC",
                               "Wednesday",
                               "May 8, 1991"},
                      FaceCase{"OffsetBelow23ZT",
                               {1991, 5, 7, 2, 10, 0},
                               -300,
                               Mode::Zulu,
                               "11:00 UTC",
                               "Monday",
                               "May 6, 1991"}),
    RowName());

// A random local instant and hours to UTC. Half of them fall within the hours to UTC of a month's
// end, so that the day, month, year and leap-day carries are met often.
struct Instant {
    // A local date kept in the type for system days, as a plain count of days. No time zone is
    // applied to it anywhere; the test adds the hours itself.
    std::chrono::sys_days LocalDay;
    std::chrono::minutes LocalTime{0};
    int HoursToUTC = 0;
};

// Draws a month and an offset first, then either any minute of that month or one from which the
// offset leads over the month's edge. The second way is needed because a day picked evenly would
// seldom land on a month's end, and hardly ever on the end of a February.
Instant RandomInstant(std::mt19937& random) {
    using namespace std::chrono;
    // The range takes in 2000, a leap year, and 2100, which is not one although it divides by
    // four.
    std::uniform_int_distribution<int> pick_year(1980, 2199);
    std::uniform_int_distribution<int> pick_month(1, 12);
    // Offsets stay within 23 hours either way. Beyond that ConvertReading counts them as 23, and
    // the plain addition in the test would no longer agree with it.
    std::uniform_int_distribution<int> pick_offset(-23, 23);
    std::uniform_int_distribution<int> pick_minute(0, 24 * 60 - 1);
    std::bernoulli_distribution near_month_end(0.5);

    const year_month month{year{pick_year(random)},
                           std::chrono::month{static_cast<unsigned>(pick_month(random))}};
    const int offset = pick_offset(random);
    // An offset of 0 crosses no midnight and would give pick_lead below the empty range 0 to -1,
    // so it always takes the even draw.
    if (!near_month_end(random) || offset == 0) {
        // The upper bound is the real length of the drawn month in its year, so each day drawn
        // exists.
        std::uniform_int_distribution<int> pick_day(
            1, static_cast<int>(unsigned{(month / last).day()}));
        return {sys_days{month / day{static_cast<unsigned>(pick_day(random))}},
                minutes{pick_minute(random)}, offset};
    }
    // Within |offset| hours of the midnight that the conversion crosses.
    std::uniform_int_distribution<int> pick_lead(0, std::abs(offset) * 60 - 1);
    // Minutes between the month's edge and the local time. With an offset of 5 or -5 it runs from
    // 0 to 299, and every value makes the conversion change the date.
    const int lead = pick_lead(random);
    if (offset > 0) {
        // Counts back from 23:59 on the last day. With an offset of 5, a lead of 0 gives 23:59 and
        // thus 04:59 UTC on the first of the next month; a lead of 299 gives 19:00 and thus
        // exactly 00:00 there.
        return {sys_days{month / last}, minutes{24 * 60 - 1 - lead}, offset};
    }
    // The mirror image, counting on from 00:00 on the first day. With an offset of -5, a lead of
    // 299 gives 04:59, which is 23:59 on the last day of the month before.
    return {sys_days{month / 1}, minutes{lead}, offset};
}

// The face against the standard calendar: the same instant moved by the same hours.
TEST(UtcConversion, AgreesWithTheStandardCalendar) {
    using namespace std::chrono;
    // A fixed seed makes a failure come back on the next run with the same standard library. The
    // distributions may draw differently under another library, so the instants are not the same
    // everywhere.
    constexpr unsigned kSeed = 19910507;
    std::printf("UtcConversion seed: %u\n", kSeed);
    std::mt19937 random(kSeed);
    // Months count from 1, so the first entry is blank and keeps January at index 1.
    constexpr std::array<const char*, 13> kMonths = {
        "",     "January", "February",  "March",   "April",    "May",     "June",
        "July", "August",  "September", "October", "November", "December"};
    // Sunday comes first to match c_encoding, which gives 0 for Sunday and is used below both for
    // the reading's weekday and as the index here.
    constexpr std::array<const char*, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                      "Thursday", "Friday", "Saturday"};

    for (int i = 0; i < 20000; ++i) {
        const Instant instant = RandomInstant(random);
        const year_month_day local_date{instant.LocalDay};
        const hh_mm_ss<minutes> local_clock{instant.LocalTime};
        // The casts bring the calendar's own types down to the 16-bit fields of ClockReading. The
        // weekday is worked out from the local day, so the input is consistent and a wrong weekday
        // in the result comes from the conversion.
        ClockReading reading{static_cast<std::uint16_t>(local_clock.hours().count()),
                             static_cast<std::uint16_t>(local_clock.minutes().count()),
                             0,
                             static_cast<std::uint16_t>(int{local_date.year()}),
                             static_cast<std::uint16_t>(unsigned{local_date.month()}),
                             static_cast<std::uint16_t>(unsigned{local_date.day()}),
                             static_cast<std::uint16_t>(weekday{instant.LocalDay}.c_encoding())};
        bool alarm_due = false;
        const ClockFaceTexts texts =
            ConvertReading(reading, OptionsFor(Mode::Zulu),
                           static_cast<std::int16_t>(instant.HoursToUTC), alarm_due);

        // The expected answer comes from adding the hours to a count of minutes, with no carrying
        // of days, months or years by hand. That keeps it independent of the way ConvertReading
        // gets there.
        const sys_time<minutes> utc =
            instant.LocalDay + instant.LocalTime + hours{instant.HoursToUTC};
        // Rounds down to the midnight that begins the UTC day. What is left over, utc - utc_day,
        // is then the time of day, from 0 to 1439 minutes.
        const sys_days utc_day = floor<days>(utc);
        const year_month_day utc_date{utc_day};
        const hh_mm_ss<minutes> utc_clock{utc - utc_day};
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d UTC",
                      static_cast<int>(utc_clock.hours().count()),
                      static_cast<int>(utc_clock.minutes().count()));
        const std::string date = std::string(kMonths[unsigned{utc_date.month()}]) + " " +
                                 std::to_string(unsigned{utc_date.day()}) + ", " +
                                 std::to_string(int{utc_date.year()});
        const std::string weekday_name = kWeekdays[weekday{utc_day}.c_encoding()];

        // Names the local instant and offset for the failure message, enough to turn a failing
        // draw into a row of the table above.
        const std::string where = "local " + std::to_string(int{local_date.year()}) + "-" +
                                  std::to_string(unsigned{local_date.month()}) + "-" +
                                  std::to_string(unsigned{local_date.day()}) + " minute " +
                                  std::to_string(instant.LocalTime.count()) + ", hours to UTC " +
                                  std::to_string(instant.HoursToUTC);
        // ASSERT ends the run at the first instant that differs, so one mistake in the conversion
        // does not print thousands of failures.
        ASSERT_EQ(texts.TimeText.ToString(), time) << where;
        ASSERT_EQ(texts.WeekdayText.ToString(), weekday_name) << where;
        ASSERT_EQ(texts.DateText.ToString(), date) << where;
    }
}

// An alarm setting, the mode and offset it is used with, and a local time at which it must sound
// or stay silent.
struct AlarmCase {
    const char* Name;
    // The alarm's hour on the 24-hour clock, also when the face shows am and pm. Signed, so that
    // the rows can try values below zero.
    std::int16_t AlarmHour;
    std::int16_t AlarmMinute;
    Mode ShownIn;
    std::int16_t HoursToUTC;
    // The time of the reading, which is local in every mode, so that Zulu rows have to be
    // converted before they can match the alarm.
    std::uint16_t Hour, Minute, Second;
    bool Sounds;
};

class AlarmTest : public ::testing::TestWithParam<AlarmCase> {};

// Only the alarm flag matters here; the texts that ConvertReading returns are dropped. The date is
// the same for all rows, as the alarm is set by hour and minute alone.
TEST_P(AlarmTest, SoundsOnlyInTheFirstTwoSecondsOfItsMinute) {
    const AlarmCase& row = GetParam();
    ClockOptions options = OptionsFor(row.ShownIn);
    options.AlarmHour = row.AlarmHour;
    options.AlarmMinute = row.AlarmMinute;
    ClockReading reading = ReadingAt(At(kTuesday7May1991, row.Hour, row.Minute), row.Second);
    bool alarm_due = false;
    ConvertReading(reading, options, row.HoursToUTC, alarm_due);
    EXPECT_EQ(alarm_due, row.Sounds);
}

// Seconds 0 and 1 sound and second 2 does not. An alarm at 13:00 in Zulu mode with 5 hours to UTC
// sounds at 8:00 local, since 8 + 5 = 13, and not at 13:00 local, while Military mode ignores its
// offset. Values outside the clock are not carried over: 24:00 does not sound at 0:00, 7:60 not at
// 8:00, hour -1 not at 23:30 and minute -1 not at 23:59.
INSTANTIATE_TEST_SUITE_P(
    Table, AlarmTest,
    ::testing::Values(AlarmCase{"Second0", 7, 30, Mode::TwelveHour, 0, 7, 30, 0, true},
                      AlarmCase{"Second1", 7, 30, Mode::TwelveHour, 0, 7, 30, 1, true},
                      AlarmCase{"Second2", 7, 30, Mode::TwelveHour, 0, 7, 30, 2, false},
                      AlarmCase{"NextMinute", 7, 30, Mode::TwelveHour, 0, 7, 31, 0, false},
                      AlarmCase{"OtherHour", 7, 30, Mode::TwelveHour, 0, 19, 30, 0, false},
                      AlarmCase{"MidnightShownAs12am", 0, 0, Mode::TwelveHour, 0, 0, 0, 0, true},
                      AlarmCase{"NotAtNoon", 0, 0, Mode::TwelveHour, 0, 12, 0, 0, false},
                      AlarmCase{"AfternoonIn12h", 13, 0, Mode::TwelveHour, 0, 13, 0, 0, true},
                      AlarmCase{"Not1amFor13", 13, 0, Mode::TwelveHour, 0, 1, 0, 0, false},
                      AlarmCase{"MilitaryLocal", 13, 0, Mode::Military, -5, 13, 0, 1, true},
                      AlarmCase{"ZuluOnUtcHour", 13, 0, Mode::Zulu, 5, 8, 0, 0, true},
                      AlarmCase{"ZuluNotOnLocalHour", 13, 0, Mode::Zulu, 5, 13, 0, 0, false},
                      AlarmCase{"Hour24", 24, 0, Mode::Military, 0, 0, 0, 0, false},
                      AlarmCase{"Minute60", 7, 60, Mode::Military, 0, 8, 0, 0, false},
                      AlarmCase{"NegativeHour", -1, 30, Mode::Zulu, 0, 23, 30, 0, false},
                      AlarmCase{"NegativeMinute", 23, -1, Mode::Zulu, 0, 23, 59, 0, false}),
    RowName());

// Tries each minute of the day in each mode with the alarm fields at their defaults. A default
// that happened to be a real time, such as 0:00, would sound at that minute and fail here.
TEST(NoAlarmArgument, NeverSounds) {
    for (Mode mode : {Mode::TwelveHour, Mode::Military, Mode::Zulu}) {
        for (std::uint16_t minute_of_day = 0; minute_of_day < 24 * 60; ++minute_of_day) {
            // These are the two seconds at which a set alarm sounds, so the rest of the minute
            // need not be tried.
            for (const std::uint16_t second : {std::uint16_t{0}, std::uint16_t{1}}) {
                // Splits the minute of the day into hour and minute: 1439 gives 23 and 59, the
                // last one tried.
                ClockReading reading =
                    ReadingAt(At(kTuesday7May1991, static_cast<std::uint16_t>(minute_of_day / 60),
                                 static_cast<std::uint16_t>(minute_of_day % 60)),
                              second);
                bool alarm_due = false;
                // With 0 hours to UTC the Zulu hour equals the local one, so the sweep covers all
                // 24 hours in that mode too.
                ConvertReading(reading, OptionsFor(mode), 0, alarm_due);
                ASSERT_FALSE(alarm_due) << "minute of day " << minute_of_day;
            }
        }
    }
}

}  // namespace
