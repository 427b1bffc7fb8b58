/*
 * Checks how command line text becomes the clock's options. Each case resets the global Options,
 * hands over a command line with SetCommandLine and then calls ReadClockOptions, in that order,
 * because Options is shared by the whole program and would carry one case's result into the next.
 * The table passes one string per row, while the last two tests use the argc and argv form, whose
 * first entry is the program's path.
 */
#include "clock/clock_options.h"

#include <gtest/gtest.h>

#include <string>

#include "clock/clock_state.h"
#include "tests/support/row_name.h"

namespace {

using test_support::PrintTo;

struct OptionsCase {
    const char* Name;
    const char* CommandLine;
    bool MilitaryTime;
    bool ZuluTime;
    // Both alarm fields hold kNoAlarm when no argument sets an alarm; 0 is a real result, either
    // midnight or a half that failed to parse.
    std::int16_t AlarmHour;
    std::int16_t AlarmMinute;
};

// Options as ReadClockOptions leaves them, from a clock started with no options.
ClockOptions ReadFresh(const std::string& command_line) {
    Options = ClockOptions{};
    // Starts true so that the table's check for false proves that ReadClockOptions cleared it.
    AlarmDue = true;
    SetCommandLine(command_line);
    ReadClockOptions();
    return Options;
}

class CommandLineTest : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(CommandLineTest, GivesItsOptions) {
    const OptionsCase& row = GetParam();
    const ClockOptions options = ReadFresh(row.CommandLine);
    EXPECT_EQ(options.MilitaryTime, row.MilitaryTime);
    EXPECT_EQ(options.ZuluTime, row.ZuluTime);
    EXPECT_EQ(options.AlarmHour, row.AlarmHour);
    EXPECT_EQ(options.AlarmMinute, row.AlarmMinute);
    EXPECT_FALSE(AlarmDue);
}

// A four-character argument is read as two halves of two characters, each parsed by itself. "7:30"
// splits into "7:", which fails and gives 0, and "30", so the alarm is 0 and 30; "$A$F" gives 10
// and 15. The quoted MT is also four characters long, so it sets an alarm of 0 and 0 and not
// 24-hour mode.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineTest,
    ::testing::Values(OptionsCase{"None", "", false, false, kNoAlarm, kNoAlarm},
                      OptionsCase{"LowerMt", "mt", true, false, kNoAlarm, kNoAlarm},
                      OptionsCase{"LowerZt", "zt", true, true, kNoAlarm, kNoAlarm},
                      OptionsCase{"ZtThenMt", "ZT MT", true, true, kNoAlarm, kNoAlarm},
                      OptionsCase{"MtThenZt", "MT ZT", true, true, kNoAlarm, kNoAlarm},
                      OptionsCase{"Alarm0730", "0730", false, false, 7, 30},
                      OptionsCase{"Alarm1945", "1945", false, false, 19, 45},
                      OptionsCase{"ColonHalfFails", "7:30", false, false, 0, 30},
                      OptionsCase{"NeitherHalfParses", "ABCD", false, false, 0, 0},
                      OptionsCase{"SignedHalves", "+7+5", false, false, 7, 5},
                      OptionsCase{"HexHalves", "$A$F", false, false, 10, 15},
                      OptionsCase{"NegativeHalves", "-1-1", false, false, -1, -1},
                      OptionsCase{"ThreeCharacters", "730", false, false, kNoAlarm, kNoAlarm},
                      OptionsCase{"FiveCharacters", "07300", false, false, kNoAlarm, kNoAlarm},
                      OptionsCase{"MtWithSuffix", "MTX", false, false, kNoAlarm, kNoAlarm},
                      OptionsCase{"LaterAlarmWins", "0730 0815", false, false, 8, 15},
                      OptionsCase{"QuotesAreCharacters", "\"MT\"", false, false, 0, 0},
                      OptionsCase{"ControlSeparators",
                                  "  \tzt\t\x01"
                                  "0730\x1f",
                                  true, true, 7, 30},
                      // Only the first 25 characters of an argument count.
                      OptionsCase{"OverlongArgument", "MT012345678901234567890123", false, false,
                                  kNoAlarm, kNoAlarm}),
    RowName());

TEST(CommandLineArguments, AreJoinedAndSplitAgainAtControlCharacters) {
    // An argument that holds a tab is two arguments, as on the command line the clock was given.
    const char* const argv[] = {"stnclock-vga", "mt\t0730", "ignored-text"};
    // The tab makes "mt" and "0730" separate arguments; "ignored-text" matches no option and
    // changes nothing.
    Options = ClockOptions{};
    SetCommandLine(3, argv);
    ReadClockOptions();
    EXPECT_TRUE(Options.MilitaryTime);
    EXPECT_FALSE(Options.ZuluTime);
    EXPECT_EQ(Options.AlarmHour, 7);
    EXPECT_EQ(Options.AlarmMinute, 30);
}

TEST(CommandLineArguments, ProgramPathIsNoArgument) {
    // Read as an argument, "ZT" would turn on both flags, so two false flags show that the first
    // entry was skipped.
    const char* const argv[] = {"ZT"};
    Options = ClockOptions{};
    SetCommandLine(1, argv);
    ReadClockOptions();
    EXPECT_FALSE(Options.MilitaryTime);
    EXPECT_FALSE(Options.ZuluTime);
}

}  // namespace
