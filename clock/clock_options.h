#pragma once

// The clock's command line: the display mode, the alarm time and the identification timer.

#include <cstdint>
#include <string>

// No clock time matches this alarm value, so a clock started without an alarm argument never
// sounds one.
inline constexpr std::int16_t kNoAlarm = -1;

// The identification timer's period: "--ident" alone, and the bounds of N in "--ident=N".
inline constexpr std::int16_t kDefaultIdentMinutes = 10;
inline constexpr std::int16_t kFewestIdentMinutes = 1;
inline constexpr std::int16_t kMostIdentMinutes = 60;
// The exit code of a clock given a timer option it cannot take.
inline constexpr int kBadOptionExitCode = 2;

struct ClockOptions {
    bool MilitaryTime = false;          // 24-hour time; set by "MT" and by "ZT"
    bool ZuluTime = false;              // UTC; set only by "ZT", which also sets MilitaryTime
    std::int16_t AlarmHour = kNoAlarm;  // 24-hour form; written only by an alarm argument
    std::int16_t AlarmMinute = kNoAlarm;
    std::int16_t IdentMinutes = 0;  // the timer's period; 0 without a timer option
};

// Keeps the program's arguments (without its own path) as one command line, joined by blanks,
// for ReadClockOptions to split by its own rule.
void SetCommandLine(int argc, const char* const* argv);
void SetCommandLine(const std::string& command_line);

// Reads the command line kept by SetCommandLine into the program-wide options and clears the
// clock loop's alarm-due flag. A later timer option replaces an earlier one; one whose N is out
// of bounds changes nothing (IdentOptionProblem has ended the clock before).
void ReadClockOptions();

// For the command line kept by SetCommandLine: a one-line message naming a timer option whose N
// is not a whole number of minutes from 1 to 60, or an empty text when every one is good.
std::string IdentOptionProblem();
