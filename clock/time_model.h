#pragma once

// The clock's time model: a reading of the clock and calendar, its conversion to UTC, the three
// texts of the clock face and the alarm test.

#include <cstdint>

#include "base/bounded_text.h"
#include "clock/clock_options.h"

struct ClockReading {
    std::uint16_t Hour = 0;  // 0-23 as read; the UTC hour in ZT mode
    std::uint16_t Minute = 0;
    std::uint16_t Second = 0;
    std::uint16_t Year = 0;
    std::uint16_t Month = 1;      // 1-12
    std::uint16_t Day = 1;        // 1-31
    std::uint16_t DayOfWeek = 0;  // 0-6, 0 = Sunday
};

struct ClockFaceTexts {
    Text TimeText;
    Text WeekdayText;
    Text DateText;

    bool operator==(const ClockFaceTexts&) const = default;
};

// The farthest that local time and UTC can be apart, in whole hours. A hand-edited station file
// may hold more; such a value is bounded to this at use, so the face always shows a real time.
inline constexpr std::int16_t kLargestHoursToUTC = 23;

std::int16_t BoundedHoursToUTC(std::int16_t hours_to_utc);

bool IsLeapYear(std::uint16_t year);
std::uint16_t DaysInMonth(std::uint16_t month, bool leap_year);

// Moves a local reading to UTC by `hours_to_utc` (bounded first), carrying the day, month, year
// and weekday across at most one day.
void ConvertToUTC(ClockReading& reading, std::int16_t hours_to_utc);

// Whether the alarm sounds for this reading (its 24-hour hour): the alarm's hour and minute,
// in second 0 or 1.
bool AlarmMatches(const ClockReading& reading, const ClockOptions& options);

// The face's texts for a reading in 24-hour form; 12-hour mode converts the hour in `reading`.
ClockFaceTexts BuildFaceTexts(ClockReading& reading, const ClockOptions& options);

// One whole pass of the time model on a local reading: UTC in ZT mode, the alarm test and the
// face's texts. The reading is converted in place.
ClockFaceTexts ConvertReading(ClockReading& reading, const ClockOptions& options,
                              std::int16_t hours_to_utc, bool& alarm_due);
