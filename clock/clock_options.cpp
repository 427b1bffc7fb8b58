#include "clock/clock_options.h"

#include <cstddef>

#include "clock/clock_state.h"
#include "lib/stnutil/text_routines.h"

namespace {

constexpr int kArgumentLimit = 25;
constexpr int kAlarmArgumentLength = 4;
constexpr unsigned char kLastSeparator = 32;

std::string command_line_text;

bool IsSeparator(char character) {
    return static_cast<unsigned char>(character) <= kLastSeparator;
}

void ApplyArgument(const BoundedText<kArgumentLimit>& argument) {
    if (argument == "MT") {
        Options.MilitaryTime = true;
    } else if (argument == "ZT") {
        Options.MilitaryTime = true;
        Options.ZuluTime = true;
    } else if (argument.Length() == kAlarmArgumentLength) {
        // A half that does not parse gives 0, without a message.
        Options.AlarmHour = static_cast<std::int16_t>(ParseInteger(MidStr(argument, 1, 2)).Value);
        Options.AlarmMinute = static_cast<std::int16_t>(ParseInteger(MidStr(argument, 3, 2)).Value);
    }
}

}  // namespace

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

void ReadClockOptions() {
    Options.MilitaryTime = false;
    Options.ZuluTime = false;
    AlarmDue = false;
    // An argument is a maximal run of characters above code 32; quotes mean nothing.
    std::size_t position = 0;
    while (position < command_line_text.size()) {
        while (position < command_line_text.size() && IsSeparator(command_line_text[position])) {
            ++position;
        }
        const std::size_t start = position;
        while (position < command_line_text.size() && !IsSeparator(command_line_text[position])) {
            ++position;
        }
        if (position == start) {
            break;
        }
        const Text raw(std::string_view(command_line_text).substr(start, position - start));
        ApplyArgument(UpperCase(Trim(raw)));
    }
}
