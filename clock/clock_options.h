#pragma once

// The clock's command line: the display mode, the alarm time, the identification timer and the
// rig.

#include <cstdint>
#include <string>

#include "clock/rig_options.h"

// No clock time matches this alarm value, so a clock started without an alarm argument never
// sounds one.
inline constexpr std::int16_t kNoAlarm = -1;

// The identification timer's period: "--ident" alone, and the bounds of N in "--ident=N".
inline constexpr std::int16_t kDefaultIdentMinutes = 10;
inline constexpr std::int16_t kFewestIdentMinutes = 1;
inline constexpr std::int16_t kMostIdentMinutes = 60;
// The exit code of a clock given a timer or rig option it cannot take.
inline constexpr int kBadOptionExitCode = 2;

struct ClockOptions {
    bool MilitaryTime = false;          // 24-hour time; set by "MT" and by "ZT"
    bool ZuluTime = false;              // UTC; set only by "ZT", which also sets MilitaryTime
    std::int16_t AlarmHour = kNoAlarm;  // 24-hour form; written only by an alarm argument
    std::int16_t AlarmMinute = kNoAlarm;
    std::int16_t IdentMinutes = 0;  // the timer's period; 0 without a timer option
    RigOptions Rig;                 // read as typed: a device path keeps its letter case
};

// Keeps the program's arguments (without its own path) as one command line, joined by blanks,
// for ReadClockOptions to split by its own rule.
void SetCommandLine(int argc, const char* const* argv);
void SetCommandLine(const std::string& command_line);

// Reads the command line kept by SetCommandLine into the program-wide options and clears the
// clock loop's alarm-due flag. A later timer or rig option replaces an earlier one; one whose
// value is refused changes nothing (IdentOptionProblem or RigOptionProblem has ended the clock
// before).
void ReadClockOptions();

// For the command line kept by SetCommandLine: a one-line message naming a timer option whose N
// is not a whole number of minutes from 1 to 60, or an empty text when every one is good.
std::string IdentOptionProblem();

// For the command line kept by SetCommandLine: a one-line message naming a rig option that is
// refused, rig options that do not name one rig, or a rig model that Hamlib does not know; an
// empty text when there is none or one good rig.
std::string RigOptionProblem();
