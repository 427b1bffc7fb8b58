#pragma once

// The clock's command line, read by one table of its options: the period's own arguments (the
// display mode and the alarm time) and the options that begin with "-" (the identification
// timer, the rig, and the requests answered before the clock starts). The parsing, the checks,
// --help and the manual page's list all follow the table; a new option is one row of it.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "clock/rig_options.h"

// No clock time matches this alarm value, so a clock started without an alarm argument never
// sounds one.
inline constexpr std::int16_t kNoAlarm = -1;

// The identification timer's period: "--ident" alone, and the bounds of N in "--ident=N".
inline constexpr std::int16_t kDefaultIdentMinutes = 10;
inline constexpr std::int16_t kFewestIdentMinutes = 1;
inline constexpr std::int16_t kMostIdentMinutes = 60;
// The exit code of a clock given an option it does not know or cannot take.
inline constexpr int kBadOptionExitCode = 2;

struct ClockOptions {
    bool MilitaryTime = false;          // 24-hour time; set by "MT" and by "ZT"
    bool ZuluTime = false;              // UTC; set only by "ZT", which also sets MilitaryTime
    std::int16_t AlarmHour = kNoAlarm;  // 24-hour form; written only by an alarm argument
    std::int16_t AlarmMinute = kNoAlarm;
    std::int16_t IdentMinutes = 0;  // the timer's period; 0 without a timer option
    RigOptions Rig;                 // read as typed: a device path keeps its letter case
};

enum class OptionValueKind {
    PeriodWord,      // "MT", "ZT": an argument of the period, in any letter case
    AlarmTime,       // "HHMM": any other argument of exactly four characters
    Flag,            // "--help": takes no value
    OptionalNumber,  // "--ident" or "--ident=N": a whole number within the bounds, or the default
    Number,          // "--rig-model=N": a whole number within the bounds
    AnyText,         // "--rig-device=PATH": any text that is not empty, as typed
    OptionalText,    // "--flrig" or "--flrig=HOST": the text as typed, or the default text
};

// What an option asks of the program instead of the clock.
enum class ProgramRequest { None, Help, Version, CheckOptions };

// A value that the row's kind and bounds have let through.
struct OptionValue {
    std::string_view Typed;  // as typed; for a period argument, cleaned
    int Number = 0;          // for the number kinds
};

struct ClockOption {
    std::string_view Name = {};  // as --help shows it; an option's name is read in any letter case
    OptionValueKind Kind = OptionValueKind::Flag;
    std::string_view ValueName = {};  // "N", "PATH"; empty when it takes no value
    int Fewest = 0;                   // a number's bounds, both taken
    int Most = 0;
    int Default = 0;                    // an optional number given without its value
    std::string_view DefaultText = {};  // an optional text given without its value
    std::string_view Unit = {};  // what a number counts ("minutes"); empty for a plain number
    std::string_view Help = {};  // one paragraph; --help wraps it
    // Keeps a value that the kind and bounds let through: an empty text, or why it is refused,
    // naming the option, with the options left as they were. Empty for a request.
    std::string (*Store)(const OptionValue& value, ClockOptions& options) = nullptr;
    ProgramRequest Request = ProgramRequest::None;
};

// Every row, in the order --help lists them.
std::span<const ClockOption> ClockOptionTable();

// How an option is written in the help: "--ident[=N]", "--rig-model=N", "MT".
std::string OptionForm(const ClockOption& option);

// The whole --help text, each line ended.
std::string ClockUsage(std::string_view program_name);

// Keeps the program's arguments (without its own path) as one command line, joined by blanks,
// for ReadClockOptions to split by its own rule.
void SetCommandLine(int argc, const char* const* argv);
void SetCommandLine(const std::string& command_line);

// Reads one argument that begins with "-" (and is not an alarm time) into `options` by the
// table: an empty text, or a one-line message for an option the clock does not know (with the
// nearest known one where one is close) or a value it refuses, with `options` left as they were.
std::string ReadOptionArgument(std::string_view argument, ClockOptions& options);

// For the command line kept by SetCommandLine: a one-line message for the first option that the
// clock does not know (with the nearest known one where one is close) or whose value it refuses,
// or for rig options that do not name one rig or name a model Hamlib does not know; an empty
// text when the clock takes them all. The period's own arguments are never refused.
std::string CommandLineProblem();

// The first request (--help, --version, --check-options) on the kept command line, if any.
ProgramRequest FindProgramRequest();

// Reads the command line kept by SetCommandLine into the program-wide options and clears the
// clock loop's alarm-due flag. A later option replaces an earlier one; one the clock refuses
// changes nothing (CommandLineProblem has ended the clock before).
void ReadClockOptions();
