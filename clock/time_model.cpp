/*
 * Carries a local clock reading through to the three texts of the face. ConvertReading runs the
 * steps in a fixed order: UTC conversion, alarm test, then texts, each working on the reading the
 * step before left behind. Fields are unsigned 16-bit, so going below zero wraps to a value near
 * 65535, which the backward carry relies on. The caller's reading is changed in place and must be
 * taken afresh for the next pass.
 */
#include "clock/time_model.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::uint16_t kHoursInDay = 24;
constexpr std::uint16_t kLastHour = 23;
constexpr std::uint16_t kNoon = 12;
constexpr std::uint16_t kDaysInWeek = 7;
constexpr std::uint16_t kLastWeekday = 6;
constexpr std::uint16_t kDecember = 12;
// A 16-bit value above this was a negative sum that wrapped.
constexpr std::uint16_t kWrappedBelowZero = 60000;

// The trailing space parts month from day in the date text, so an unknown month, which gives "",
// leaves no leading blank.
constexpr std::array<const char*, 12> kMonthNames = {
    "January ", "February ", "March ",     "April ",   "May ",      "June ",
    "July ",    "August ",   "September ", "October ", "November ", "December "};

constexpr std::array<const char*, 7> kWeekdayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                      "Thursday", "Friday", "Saturday"};

// The sum is made in int and cut to 16 bits: 2 with -5 gives 65533, and 65533 with 24 gives 21.
std::uint16_t Add16(std::uint16_t value, int amount) {
    return static_cast<std::uint16_t>(value + amount);
}

Text MonthName(std::uint16_t month) {
    if (month < 1 || month > kMonthNames.size()) {
        return "";
    }
    return kMonthNames[month - 1U];
}

Text WeekdayName(std::uint16_t day_of_week) {
    if (day_of_week >= kWeekdayNames.size()) {
        return "";
    }
    return kWeekdayNames[day_of_week];
}

void CarryToNextDay(ClockReading& reading, bool leap_year) {
    reading.Hour = Add16(reading.Hour, -kHoursInDay);
    // The year is settled while day and month still hold the old date; after the day moves on, 31
    // December could no longer be recognised.
    if (reading.Day == 31 && reading.Month == kDecember) {
        reading.Year = Add16(reading.Year, 1);
    }
    reading.Day = Add16(reading.Day, 1);
    // Only February depends on the leap year: 28 February goes to the 29th in 2024, and to 1 March
    // in 2023.
    if (reading.Day > DaysInMonth(reading.Month, leap_year)) {
        reading.Day = 1;
        reading.Month = Add16(reading.Month, 1);
        if (reading.Month > kDecember) {
            reading.Month = 1;
        }
    }
    reading.DayOfWeek = Add16(reading.DayOfWeek, 1);
    if (reading.DayOfWeek > kLastWeekday) {
        reading.DayOfWeek = 0;
    }
}

void CarryToPreviousDay(ClockReading& reading, bool leap_year) {
    reading.Hour = Add16(reading.Hour, kHoursInDay);
    // Tested before the day changes, for the same reason as in the forward carry.
    if (reading.Day == 1 && reading.Month == 1) {
        reading.Year = Add16(reading.Year, -1);
    }
    reading.Day = Add16(reading.Day, -1);
    // Worked out from the month before it is changed. From 1 March in a leap year this gives
    // February and 29 days; from 1 January, December and 31.
    const std::uint16_t previous_month = reading.Month == 1 ? kDecember : Add16(reading.Month, -1);
    const std::uint16_t previous_month_days = DaysInMonth(previous_month, leap_year);
    if (reading.Day == 0) {
        reading.Day = previous_month_days;
        reading.Month = Add16(reading.Month, -1);
        if (reading.Month == 0) {
            reading.Month = kDecember;
        }
    }
    reading.DayOfWeek = Add16(reading.DayOfWeek, -1);
    // Sunday, 0, less one wraps to 65535; adding 7 wraps it back to 6, Saturday.
    if (reading.DayOfWeek > kWrappedBelowZero) {
        reading.DayOfWeek = Add16(reading.DayOfWeek, kDaysInWeek);
    }
}

// Decimal, with a "0" in front of a single digit when `two_digits` asks for it.
Text Decimal(std::uint16_t value, bool two_digits) {
    Text text = IntegerToText(value);
    if (two_digits && value < 10) {
        return "0" + text;
    }
    return text;
}

}  // namespace

// The bound makes one carry enough: the latest sum is 23 + 23 = 46, which less 24 is hour 22; the
// earliest is 0 - 23, which plus 24 is hour 1.
std::int16_t BoundedHoursToUTC(std::int16_t hours_to_utc) {
    return std::clamp<std::int16_t>(hours_to_utc, -kLargestHoursToUTC, kLargestHoursToUTC);
}

bool IsLeapYear(std::uint16_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::uint16_t DaysInMonth(std::uint16_t month, bool leap_year) {
    switch (month) {
        case 4:
        case 6:
        case 9:
        case 11:
            return 30;
        case 2:
            return leap_year ? 29 : 28;
        // Any month outside 1 to 12 also counts as 31 days.
        default:
            return 31;
    }
}

void ConvertToUTC(ClockReading& reading, std::int16_t hours_to_utc) {
    // The leap year is that of the local date, before any carry.
    const bool leap_year = IsLeapYear(reading.Year);
    const std::int16_t hours = BoundedHoursToUTC(hours_to_utc);
    // With 5 hours, 22 becomes 27 and carries to 3 the next day. With -5, 2 wraps to 65533 and
    // carries to 21 the day before.
    reading.Hour = Add16(reading.Hour, hours);
    if (hours > 0 && reading.Hour > kLastHour) {
        CarryToNextDay(reading, leap_year);
    } else if (hours < 0 && reading.Hour > kWrappedBelowZero) {
        CarryToPreviousDay(reading, leap_year);
    }
}

bool AlarmMatches(const ClockReading& reading, const ClockOptions& options) {
    // Compared as signed and unsigned 16-bit values, so a negative half never matches.
    return static_cast<int>(options.AlarmHour) == static_cast<int>(reading.Hour) &&
           static_cast<int>(options.AlarmMinute) == static_cast<int>(reading.Minute) &&
           reading.Second <= 1;
}

ClockFaceTexts BuildFaceTexts(ClockReading& reading, const ClockOptions& options) {
    // Taken before the hour is folded to 12-hour form, after which 3 and 15 look alike.
    const Text am_pm = reading.Hour < kNoon ? "am" : "pm";
    if (!options.MilitaryTime) {
        // Noon stays 12 and 13 becomes 1; midnight's 0 becomes 12 in the next step.
        if (reading.Hour > kNoon) {
            reading.Hour = Add16(reading.Hour, -kNoon);
        }
        if (reading.Hour == 0) {
            reading.Hour = kNoon;
        }
    }
    // The hour has a leading zero only in 24-hour form, "09:05" against "9:05"; the minute has one
    // in both.
    const Text hour_text = Decimal(reading.Hour, options.MilitaryTime);
    const Text minute_text = Decimal(reading.Minute, true);
    Text time_text = hour_text + ":" + minute_text;
    if (options.ZuluTime) {
        time_text = time_text + " UTC";
    } else if (!options.MilitaryTime) {
        time_text = time_text + " " + am_pm;
    }
    const Text date_text =
        MonthName(reading.Month) + IntegerToText(reading.Day) + ", " + IntegerToText(reading.Year);
    return {time_text, WeekdayName(reading.DayOfWeek), date_text};
}

ClockFaceTexts ConvertReading(ClockReading& reading, const ClockOptions& options,
                              std::int16_t hours_to_utc, bool& alarm_due) {
    if (options.ZuluTime) {
        ConvertToUTC(reading, hours_to_utc);
    }
    // Must precede BuildFaceTexts, which may turn hour 15 into 3 and so match an alarm set for
    // 0300. The flag is only raised here, never lowered; clearing it is up to the caller.
    if (AlarmMatches(reading, options)) {
        alarm_due = true;
    }
    return BuildFaceTexts(reading, options);
}
