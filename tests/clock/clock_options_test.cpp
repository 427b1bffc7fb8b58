/*
 * Tests how the clock turns its command line into options, how it words a complaint about an
 * unknown one, and what the option table and the usage text built from it look like. The tests
 * store a command line with SetCommandLine, then either call ReadClockOptions and look at the
 * global Options, or ask CommandLineProblem for a message, which is empty when there is nothing to
 * refuse. Options, AlarmDue and the stored command line are globals that outlive a test, so a test
 * that reads options resets Options first.
 */
#include "clock/clock_options.h"

#include <gtest/gtest.h>

#include <string>

#include "clock/clock_state.h"
#include "tests/support/row_name.h"

namespace {

using test_support::PrintTo;

// One command line and the options it must leave. kNoAlarm in both alarm fields means that no
// argument was taken as an alarm time.
struct OptionsCase {
    const char* Name;
    const char* CommandLine;
    bool MilitaryTime;
    bool ZuluTime;
    std::int16_t AlarmHour;
    std::int16_t AlarmMinute;
};

// Options as ReadClockOptions leaves them, from a clock started with no options.
ClockOptions ReadFresh(const std::string& command_line) {
    // Without this reset, a row that gives no option would see what the row before it had set.
    Options = ClockOptions{};
    // Set beforehand so that finding it false afterwards shows that ReadClockOptions cleared it.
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

// An argument of exactly four characters that is no known word is read as two halves of two
// characters, and a half that is no number gives 0. So "7:30" splits into "7:" and "30" and gives
// 0 and 30, while "$A$F" is hexadecimal and gives 10 and 15. Quotes count towards the length: "MT"
// in quotes has four characters, so it becomes an alarm of 0 and 0 instead of the word. ZT turns
// on MilitaryTime as well, in either order with MT.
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

// The period's arguments are never refused: a bad one is passed over, as it always was.
TEST(CommandLineProblems, ThePeriodsOwnBadArgumentsArePassedOver) {
    // A leading dash alone does not get an argument refused: "-1-1" and "--id" have four
    // characters and so pass as alarm times.
    for (const char* command_line :
         {"MTX", "730", "07300", "zulu", "help", "ABCD", "7:30", "-1-1", "--id", "+7+5 mt"}) {
        SetCommandLine(command_line);
        EXPECT_EQ(CommandLineProblem(), "") << command_line;
    }
}

// Message is the whole text expected, including the suggestion where a known option is close
// enough.
struct UnknownCase {
    const char* Name;
    const char* CommandLine;
    const char* Message;
};

class UnknownOptionTest : public ::testing::TestWithParam<UnknownCase> {};

TEST_P(UnknownOptionTest, IsNamedWithTheNearestKnownOne) {
    const UnknownCase& row = GetParam();
    SetCommandLine(row.CommandLine);
    // The check works from the stored command line alone; ReadClockOptions need not run first.
    EXPECT_EQ(CommandLineProblem(), row.Message);
}

// The message names the option without its value, so "--rigg=localhost" is reported as --rigg.
// Letter case is ignored when looking for the nearest option but kept in the message. Characters
// that cannot be printed appear as question marks, and a long name is cut and ends in three dots.
// A known flag given a value gets a message of its own.
INSTANTIATE_TEST_SUITE_P(
    Table, UnknownOptionTest,
    ::testing::Values(
        UnknownCase{"SwappedLetters", "ZT --idnet",
                    "unknown option --idnet (see --help); did you mean --ident[=N]?"},
        UnknownCase{"LetterTooMany", "--rigg=localhost",
                    "unknown option --rigg (see --help); did you mean --rig=HOST[:PORT]?"},
        UnknownCase{"SwappedInALongName", "--rig-modle=1 --rig-device=/dev/null",
                    "unknown option --rig-modle (see --help); did you mean --rig-model=N?"},
        UnknownCase{"ShortFormOfHelp", "-h",
                    "unknown option -h (see --help); did you mean --help?"},
        UnknownCase{"SingleDash", "-ident",
                    "unknown option -ident (see --help); did you mean "
                    "--ident[=N]?"},
        UnknownCase{"AnyLetterCase", "--VERSOIN",
                    "unknown option --VERSOIN (see --help); did you mean --version?"},
        UnknownCase{"NothingClose", "--fullscreen", "unknown option --fullscreen (see --help)"},
        UnknownCase{"DashAlone", "-", "unknown option - (see --help)"},
        UnknownCase{"AfterGoodOnes", "MT 0730 --ident=5 --colour=red",
                    "unknown option --colour (see --help)"},
        UnknownCase{"FlagWithValue", "--help=all", "--help=all: --help takes no value"},
        UnknownCase{"OnlyPrintableNamed", "--x\x7f\x9b", "unknown option --x?? (see --help)"},
        UnknownCase{"LongNameCut", "--aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                    "unknown option --aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa... (see --help)"}),
    RowName());

// The table makes --help: every row's form is listed once, at the start of its own line, in the
// table's order, and no line is wider than a terminal.
TEST(ClockUsage, ListsEveryRowOfTheTable) {
    const std::string usage = ClockUsage("stnclock-vga");
    // Each form must be found beyond the one before it, which is what checks the table's order.
    std::size_t previous = 0;
    for (const ClockOption& option : ClockOptionTable()) {
        // The newline and the indent tie the match to the start of a line, so a form mentioned
        // inside another row's help text does not count.
        const std::string listed = "\n  " + OptionForm(option);
        const std::size_t at = usage.find(listed);
        ASSERT_NE(at, std::string::npos) << OptionForm(option) << " in:\n" << usage;
        // The character after the form must be a space or a newline; otherwise the match could be
        // just the beginning of a longer form.
        EXPECT_NE(std::string(" \n").find(usage.at(at + listed.size())), std::string::npos)
            << OptionForm(option);
        // The search starts one past the first match, so it can only find a second listing.
        EXPECT_EQ(usage.find(listed + ' ', at + 1), std::string::npos) << OptionForm(option);
        EXPECT_GT(at, previous) << OptionForm(option);
        previous = at;
        EXPECT_FALSE(option.Help.empty()) << option.Name;
    }
    std::size_t start = 0;
    for (std::size_t end = usage.find('\n'); end != std::string::npos;
         start = end + 1, end = usage.find('\n', start)) {
        // The newline is not counted, so a line of 79 characters passes and leaves the last column
        // of an 80-column terminal free.
        EXPECT_LE(end - start, 79U) << usage.substr(start, end - start);
    }
}

// No option may be read as an alarm time, and every name begins with "--".
TEST(ClockOptionTable, NamesAreNeverFourCharactersLong) {
    for (const ClockOption& option : ClockOptionTable()) {
        // The period's words and the alarm time are exempt, since they carry no dashes. Any other
        // name of four characters would clash with the alarm form, as "--id" does.
        if (option.Kind != OptionValueKind::PeriodWord &&
            option.Kind != OptionValueKind::AlarmTime) {
            EXPECT_NE(option.Name.size(), 4U) << option.Name;
            EXPECT_TRUE(option.Name.starts_with("--")) << option.Name;
        }
    }
}

TEST(CommandLineArguments, AreJoinedAndSplitAgainAtControlCharacters) {
    // An argument that holds a tab is two arguments, as on the command line the clock was given.
    const char* const argv[] = {"stnclock-vga", "mt\t0730", "ignored-text"};
    Options = ClockOptions{};
    // The count includes the program path, so 3 covers two real arguments. The tab splits the
    // first into mt and 0730; the second matches nothing and changes no option.
    SetCommandLine(3, argv);
    ReadClockOptions();
    EXPECT_TRUE(Options.MilitaryTime);
    EXPECT_FALSE(Options.ZuluTime);
    EXPECT_EQ(Options.AlarmHour, 7);
    EXPECT_EQ(Options.AlarmMinute, 30);
}

TEST(CommandLineArguments, ProgramPathIsNoArgument) {
    // ZT stands in the place of the program path. Were it read as an argument, both flags would
    // come out true.
    const char* const argv[] = {"ZT"};
    Options = ClockOptions{};
    SetCommandLine(1, argv);
    ReadClockOptions();
    EXPECT_FALSE(Options.MilitaryTime);
    EXPECT_FALSE(Options.ZuluTime);
}

}  // namespace
