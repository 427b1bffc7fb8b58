// The timer's options on the clock's command line: where they stand among the period options,
// which they leave alone, and the message for an N that is not whole minutes from 1 to 60.

#include <gtest/gtest.h>

#include <string>

#include "clock/clock_options.h"
#include "clock/clock_state.h"
#include "tests/support/row_name.h"

namespace {

using test_support::PrintTo;

// Each row of the first table puts a command line in place, checks that it is accepted, and
// compares what ReadClockOptions leaves in the global Options. The second table's rows stop at
// CommandLineProblem, since they are about the message alone. Both the command line and Options
// outlive a row, so every row sets what it depends on first.
struct IdentOptionsCase {
    const char* Name;
    const char* CommandLine;
    // 0 stands for a clock without the timer.
    std::int16_t IdentMinutes;
    bool MilitaryTime;
    // Both alarm fields hold kNoAlarm when the command line gives no alarm time.
    std::int16_t AlarmHour;
    std::int16_t AlarmMinute;
};

class IdentOptionsTest : public ::testing::TestWithParam<IdentOptionsCase> {};

TEST_P(IdentOptionsTest, GivesThePeriodAndKeepsThePeriodOptions) {
    const IdentOptionsCase& row = GetParam();
    SetCommandLine(row.CommandLine);
    EXPECT_EQ(CommandLineProblem(), "");
    // Options is shared by all rows, so without this reset an alarm or MT from an earlier row
    // could pass for this one's.
    Options = ClockOptions{};
    // 99 lies outside 1 to 60, so the row expecting 0 passes only if ReadClockOptions writes the
    // field itself.
    Options.IdentMinutes = 99;
    ReadClockOptions();
    EXPECT_EQ(Options.IdentMinutes, row.IdentMinutes);
    EXPECT_EQ(Options.MilitaryTime, row.MilitaryTime);
    EXPECT_EQ(Options.AlarmHour, row.AlarmHour);
    EXPECT_EQ(Options.AlarmMinute, row.AlarmMinute);
}

// A bare --ident means ten minutes, so "--ident=5 --ident" ends at 10. "--id" has four characters
// and is read as the alarm 0:00, which differs from kNoAlarm.
INSTANTIATE_TEST_SUITE_P(
    Table, IdentOptionsTest,
    ::testing::Values(
        IdentOptionsCase{"NoTimer", "MT 0730", 0, true, 7, 30},
        IdentOptionsCase{"TenMinutesAlone", "--ident", 10, false, kNoAlarm, kNoAlarm},
        IdentOptionsCase{"AnyLetterCase", "--IdEnT", 10, false, kNoAlarm, kNoAlarm},
        IdentOptionsCase{"FirstAmongThePeriodOptions", "--ident=5 mt 1945", 5, true, 19, 45},
        IdentOptionsCase{"BetweenThem", "1945 --ident=5 MT", 5, true, 19, 45},
        IdentOptionsCase{"LastOfThem", "ZT 0730 --ident=15", 15, true, 7, 30},
        IdentOptionsCase{"FewestMinutes", "--ident=1", 1, false, kNoAlarm, kNoAlarm},
        IdentOptionsCase{"MostMinutes", "--ident=60", 60, false, kNoAlarm, kNoAlarm},
        IdentOptionsCase{"LeadingZero", "--ident=05", 5, false, kNoAlarm, kNoAlarm},
        IdentOptionsCase{"LaterOptionWins", "--ident=5 --ident", 10, false, kNoAlarm, kNoAlarm},
        // Four characters are an alarm time, whatever they are.
        IdentOptionsCase{"FourCharactersStayAnAlarm", "--id", 0, false, 0, 0}),
    RowName());

struct BadMinutesCase {
    const char* Name;
    const char* CommandLine;
    // Spelled as typed, capitals included; a space ends the argument, so "--ident= 5" is named as
    // "--ident=".
    const char* Named;  // the argument the message names
};

class BadIdentMinutesTest : public ::testing::TestWithParam<BadMinutesCase> {};

TEST_P(BadIdentMinutesTest, IsOneLineNamingTheOptionAndTheRange) {
    const BadMinutesCase& row = GetParam();
    SetCommandLine(row.CommandLine);
    const std::string problem = CommandLineProblem();
    // Comparing the whole string also rules out a second line or a further complaint.
    EXPECT_EQ(problem, std::string(row.Named) + ": --ident=N takes N whole minutes from 1 to 60");
}

INSTANTIATE_TEST_SUITE_P(Table, BadIdentMinutesTest,
                         ::testing::Values(BadMinutesCase{"Zero", "MT --ident=0", "--ident=0"},
                                           BadMinutesCase{"SixtyOne", "--ident=61", "--ident=61"},
                                           BadMinutesCase{"Letters", "--IDENT=ten", "--IDENT=ten"},
                                           BadMinutesCase{"Empty", "--ident= 5", "--ident="},
                                           BadMinutesCase{"Signed", "--ident=+5", "--ident=+5"},
                                           BadMinutesCase{"Negative", "--ident=-5", "--ident=-5"},
                                           BadMinutesCase{"AfterAGoodOne", "--ident=5 --ident=600",
                                                          "--ident=600"}),
                         RowName());

}  // namespace
