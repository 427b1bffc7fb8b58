// Reads arbitrary command lines as the clock's options and checks them against the rules, applied
// here in another way: arguments are the runs of codes above 32, each upper-cased; one that begins
// with "-" and is not four characters long is an option, read whole: "--IDENT" the timer's ten
// minutes and "--IDENT=" followed by 1 to 60 in decimal digits its N. The others are cut to 25
// characters: "MT" and "ZT" set the modes, any other four characters the alarm from its halves.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "clock/clock_options.h"
#include "clock/clock_state.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/reference_parse.h"

namespace {

constexpr std::size_t kArgumentLimit = 25;
constexpr std::int16_t kUntouchedAlarm = 99;

// N of "--IDENT=N" when it is whole minutes from 1 to 60, else 0.
std::int16_t ExpectedIdentMinutes(const std::string& digits) {
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) {
        return 0;
    }
    const std::string significant =
        digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
    if (significant.size() > 2) {
        return 0;
    }
    const long long minutes = significant.empty() ? 0 : std::stoll(significant);
    return minutes >= 1 && minutes <= 60 ? static_cast<std::int16_t>(minutes) : 0;
}

ClockOptions ExpectedOptions(std::string_view command_line) {
    ClockOptions options;
    options.AlarmHour = kUntouchedAlarm;
    options.AlarmMinute = kUntouchedAlarm;
    std::string argument;
    // A separator after the last character ends the last argument too.
    for (const char character : std::string(command_line) + ' ') {
        if (static_cast<unsigned char>(character) > 32) {
            argument += character >= 'a' && character <= 'z'
                            ? static_cast<char>(character - 'a' + 'A')
                            : character;
            continue;
        }
        if (argument.empty()) {
            continue;
        }
        if (argument.front() == '-' && argument.size() != 4) {
            if (argument == "--IDENT") {
                options.IdentMinutes = 10;
            } else if (argument.starts_with("--IDENT=")) {
                const std::int16_t minutes = ExpectedIdentMinutes(argument.substr(8));
                options.IdentMinutes = minutes != 0 ? minutes : options.IdentMinutes;
            }
            argument.clear();
            continue;
        }
        argument.resize(std::min(argument.size(), kArgumentLimit));
        if (argument == "MT" || argument == "ZT") {
            options.MilitaryTime = true;
            options.ZuluTime = options.ZuluTime || argument == "ZT";
        } else if (argument.size() == 4) {
            options.AlarmHour = static_cast<std::int16_t>(
                fuzz::ReferenceParseInteger(argument.substr(0, 2)).value_or(0));
            options.AlarmMinute = static_cast<std::int16_t>(
                fuzz::ReferenceParseInteger(argument.substr(2, 2)).value_or(0));
        }
        argument.clear();
    }
    return options;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string command_line(reinterpret_cast<const char*>(data), size);
    Options = ClockOptions{true, true, kUntouchedAlarm, kUntouchedAlarm, 99, RigOptions{}};
    AlarmDue = true;
    SetCommandLine(command_line);
    ReadClockOptions();

    const ClockOptions expected = ExpectedOptions(command_line);
    fuzz::Check(!AlarmDue, "reading the options clears the alarm-due flag");
    fuzz::Check(Options.MilitaryTime == expected.MilitaryTime, "24-hour mode");
    fuzz::Check(Options.ZuluTime == expected.ZuluTime, "UTC mode");
    fuzz::Check(!Options.ZuluTime || Options.MilitaryTime, "UTC mode comes with 24-hour mode");
    fuzz::Check(Options.IdentMinutes == expected.IdentMinutes, "the timer's minutes");
    if (Options.AlarmHour != expected.AlarmHour || Options.AlarmMinute != expected.AlarmMinute) {
        std::fprintf(stderr, "\"%s\" set the alarm to %d:%d, expected %d:%d\n",
                     fuzz::Printable(command_line).c_str(), Options.AlarmHour, Options.AlarmMinute,
                     expected.AlarmHour, expected.AlarmMinute);
        std::abort();
    }
    return 0;
}
