#pragma once

// The clock's command line: the display mode and the alarm time.

#include <cstdint>
#include <string>

// No clock time matches this alarm value, so a clock started without an alarm argument never
// sounds one.
inline constexpr std::int16_t kNoAlarm = -1;

struct ClockOptions {
    bool MilitaryTime = false;          // 24-hour time; set by "MT" and by "ZT"
    bool ZuluTime = false;              // UTC; set only by "ZT", which also sets MilitaryTime
    std::int16_t AlarmHour = kNoAlarm;  // 24-hour form; written only by an alarm argument
    std::int16_t AlarmMinute = kNoAlarm;
};

// Keeps the program's arguments (without its own path) as one command line, joined by blanks,
// for ReadClockOptions to split by its own rule.
void SetCommandLine(int argc, const char* const* argv);
void SetCommandLine(const std::string& command_line);

// Reads the command line kept by SetCommandLine into the program-wide options and clears the
// clock loop's alarm-due flag.
void ReadClockOptions();
