/*
 * Keeps the command line as one string and splits it afresh for each reader. ReadClockOptions
 * writes what it finds into the shared Options, while the two problem functions walk the same
 * arguments and return a message without touching Options. SetCommandLine has to come before all
 * three. The timer check and the reading both go through ReadIdentArgument, so they agree on what
 * is a good value.
 */
#include "clock/clock_options.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "clock/clock_state.h"
#include "lib/stnutil/text_routines.h"
#include "platform/rig/rig_monitor.h"

namespace {

constexpr int kArgumentLimit = 25;
constexpr int kAlarmArgumentLength = 4;
constexpr unsigned char kLastSeparator = 32;
// Seven and more characters, so that no timer option is ever read as an alarm time.
constexpr std::string_view kIdentOption = "--IDENT";
constexpr std::string_view kIdentOptionWithMinutes = "--IDENT=";

// SplitArguments returns views into this string, so it must not be replaced while they are in use.
std::string command_line_text;

bool IsSeparator(char character) {
    // Where char is signed, a byte above 127 is negative and would pass as a separator without the
    // cast.
    return static_cast<unsigned char>(character) <= kLastSeparator;
}

// The arguments of the kept command line: each a maximal run of characters above code 32; quotes
// mean nothing.
std::vector<std::string_view> SplitArguments() {
    std::vector<std::string_view> arguments;
    const std::string_view line = command_line_text;
    std::size_t position = 0;
    while (position < line.size()) {
        while (position < line.size() && IsSeparator(line[position])) {
            ++position;
        }
        const std::size_t start = position;
        while (position < line.size() && !IsSeparator(line[position])) {
            ++position;
        }
        // Blanks at the end of the line leave position equal to start, and no empty argument is
        // added for them.
        if (position > start) {
            arguments.push_back(line.substr(start, position - start));
        }
    }
    return arguments;
}

// Folding to capitals lets "mt" and "--ident=5" match the constants, which are in capitals.
BoundedText<kArgumentLimit> Cleaned(std::string_view raw) {
    return UpperCase(Trim(Text(raw)));
}

// What a cleaned argument says of the timer: nothing (no timer option), or its minutes, which are
// empty when N is not a whole number within the bounds.
struct IdentArgument {
    // True with empty Minutes marks a refused value, which IdentOptionProblem reports and
    // ApplyArgument passes over.
    bool IsTimerOption = false;
    std::optional<std::int16_t> Minutes;
};

std::optional<std::int16_t> WholeMinutes(std::string_view digits) {
    if (digits.empty()) {
        return std::nullopt;
    }
    int minutes = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9') {
            return std::nullopt;
        }
        minutes = minutes * 10 + (digit - '0');
        // Tested after each digit, so a long number cannot overflow: "61" goes from 6 to 61 and is
        // refused, and minutes never exceeds 609.
        if (minutes > kMostIdentMinutes) {
            return std::nullopt;
        }
    }
    if (minutes < kFewestIdentMinutes) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(minutes);
}

IdentArgument ReadIdentArgument(const BoundedText<kArgumentLimit>& argument) {
    const std::string_view text = argument.View();
    if (text == kIdentOption) {
        return {true, kDefaultIdentMinutes};
    }
    if (text.starts_with(kIdentOptionWithMinutes)) {
        // "--IDENT=15" gives 15; "--IDENT=" leaves no digits and so gives empty minutes.
        return {true, WholeMinutes(text.substr(kIdentOptionWithMinutes.size()))};
    }
    return {};
}

// An argument that fits no case changes nothing. A later "MT" does not undo "ZT", as it leaves
// ZuluTime alone.
void ApplyArgument(const BoundedText<kArgumentLimit>& argument) {
    if (argument == "MT") {
        Options.MilitaryTime = true;
    } else if (argument == "ZT") {
        Options.MilitaryTime = true;
        Options.ZuluTime = true;
    } else if (argument.Length() == kAlarmArgumentLength) {
        // A half that does not parse gives 0, without a message.
        Options.AlarmHour = static_cast<std::int16_t>(ParseInteger(MidStr(argument, 1, 2)).Value);
        // For "0730" the hour is 7, from the first two characters, and the minute 30, from the
        // last two.
        Options.AlarmMinute = static_cast<std::int16_t>(ParseInteger(MidStr(argument, 3, 2)).Value);
    } else if (const IdentArgument ident = ReadIdentArgument(argument); ident.Minutes) {
        Options.IdentMinutes = *ident.Minutes;
    }
}

}  // namespace

// Joining drops the shell's grouping: a quoted "MT 0730" is split into two arguments later.
void SetCommandLine(int argc, const char* const* argv) {
    std::string joined;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            joined += ' ';
        }
        joined += argv[i];
    }
    SetCommandLine(joined);
}

void SetCommandLine(const std::string& command_line) {
    command_line_text = command_line;
}

// The alarm time is not reset here, so without an alarm argument it keeps its earlier value,
// kNoAlarm from program start.
void ReadClockOptions() {
    Options.MilitaryTime = false;
    Options.ZuluTime = false;
    Options.IdentMinutes = 0;
    Options.Rig = RigOptions{};
    AlarmDue = false;
    for (const std::string_view raw : SplitArguments()) {
        // Before the letter case is folded: the rig's values are kept as typed.
        if (ReadRigArgument(raw, Options.Rig).Kind == RigArgumentKind::NotRigOption) {
            ApplyArgument(Cleaned(raw));
        }
    }
}

std::string IdentOptionProblem() {
    for (const std::string_view raw : SplitArguments()) {
        const IdentArgument ident = ReadIdentArgument(Cleaned(raw));
        if (ident.IsTimerOption && !ident.Minutes) {
            // Quotes the argument as typed, not its capitals, and stops at the first bad one.
            return std::string(raw) + ": --ident=N takes N whole minutes from " +
                   std::to_string(kFewestIdentMinutes) + " to " + std::to_string(kMostIdentMinutes);
        }
    }
    return {};
}

std::string RigOptionProblem() {
    // A local record gathers the options across the loop, so that CheckRigOptions can judge them
    // together.
    RigOptions rig;
    for (const std::string_view raw : SplitArguments()) {
        const RigArgumentResult result = ReadRigArgument(raw, rig);
        if (result.Kind == RigArgumentKind::Refused) {
            return result.Message;
        }
    }
    std::string problem = CheckRigOptions(rig);
    // The model is looked up only once the options pass as a whole, and model 0 is never looked
    // up.
    if (problem.empty() && rig.Model != 0 && !platform::RigModelKnown(rig.Model)) {
        problem = "--rig-model=" + std::to_string(rig.Model) +
                  ": Hamlib knows no such rig model; rigctl -l lists the models";
    }
    return problem;
}
