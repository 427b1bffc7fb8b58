/*
 * Checks how keys reach a program: single reads and the timed key check, line editing with echo
 * and recall, and the ways a break or an exit ends it. Tests queue keys or a break before calling
 * the reader, and the fake clock moves on by the time waited, so waits compare exactly. Cases that
 * end the program run in a child process, whose exit code and stderr are matched.
 */
#include "platform/input/key_input.h"

#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <thread>

#include "tests/console/console_fixture.h"
#include "tests/support/row_name.h"

namespace {

using namespace std::chrono_literals;
using platform::testing::QueueBreak;
using platform::testing::QueueKeys;
using platform::testing::QueueKeysAfter;
using platform::testing::RowText;

using KeyInputTest = ConsoleTest;

// The explicit length 3 keeps the leading zero, which would otherwise end the C string and leave
// no keys. H is code 72, so the extended key takes two reads, 0 and 72, before x.
TEST_F(KeyInputTest, ExtendedKeyGivesZeroThenItsScanCodeAndKeyPressedConsumesNothing) {
    QueueKeys(std::string("\0Hx", 3));
    EXPECT_TRUE(KeyPressed());
    EXPECT_TRUE(KeyPressed());
    EXPECT_EQ(ReadKey(), 0);
    EXPECT_TRUE(KeyPressed()) << "the scan code still waits";
    EXPECT_EQ(ReadKey(), 72);
    EXPECT_EQ(ReadKey(), 'x');
    EXPECT_EQ(clock_.Elapsed(), 0ns);
}

TEST_F(KeyInputTest, PushedKeysArriveInOrder) {
    platform::PushKey('a');
    platform::PushExtendedKey(59);
    platform::PushKey(3);
    EXPECT_EQ(ReadKey(), 'a');
    EXPECT_EQ(ReadKey(), 0);
    EXPECT_EQ(ReadKey(), 59);
    EXPECT_EQ(ReadKey(), 3);
}

// Each round starts at 12:00:59 plus an offset and must end in 12:01:00. The wait is the rest of
// the second plus 1 ms: an offset of 300 ms gives 700 + 1 = 701 ms, and the last offset, 1 ns
// short of the second, gives 1 ms and 1 ns.
TEST_F(KeyInputTest, KeyPressedWithoutAKeyReturnsJustAfterTheNextWholeSecond) {
    const std::chrono::nanoseconds starts_into_second[] = {0ns, 1ms, 300ms, 999'999'999ns};
    for (const auto into_second : starts_into_second) {
        clock_.SetLocal(platform::LocalReading{2024, 3, 9, 6, 12, 0, 59, 0});
        clock_.Advance(into_second);
        const auto before = clock_.Elapsed();

        EXPECT_FALSE(KeyPressed());

        const platform::LocalReading now = clock_.Local();
        EXPECT_EQ(now.Minute, 1) << into_second.count();
        EXPECT_EQ(now.Second, 0) << into_second.count();
        const auto waited = clock_.Elapsed() - before;
        EXPECT_EQ(waited, 1s - into_second + 1ms) << into_second.count();
    }
}

// The fixture's clock starts 300 ms into a second, so the key at 250 ms comes before the wait
// would run out at 701 ms.
TEST_F(KeyInputTest, KeyPressedReturnsWhenAKeyArrivesBeforeTheSecondEnds) {
    QueueKeysAfter(250ms, "k");
    EXPECT_TRUE(KeyPressed());
    EXPECT_EQ(clock_.Elapsed(), 250ms);
    EXPECT_EQ(ReadKey(), 'k');
}

// The thread is joined before the first check, so the wake comes while nothing waits and has to be
// kept for the next wait.
TEST_F(KeyInputTest, NewsFromAnotherThreadEndsOneKeyPressedAtOnce) {
    std::thread([] { platform::WakeWaitForInput(); }).join();
    EXPECT_FALSE(KeyPressed());
    EXPECT_EQ(clock_.Elapsed(), 0ns) << "news ends the wait before the second is over";
    EXPECT_FALSE(KeyPressed());
    EXPECT_EQ(clock_.Elapsed(), 701ms) << "once taken, news no longer cuts a wait short";
}

TEST_F(KeyInputTest, ReadKeyWaitsForALateKey) {
    QueueKeysAfter(7500ms, "q");
    EXPECT_EQ(ReadKey(), 'q');
    EXPECT_EQ(clock_.Elapsed(), 7500ms);
}

TEST_F(KeyInputTest, WithBreakCheckOffCtrlBreakIsOnlyCode3) {
    SetBreakCheck(false);
    QueueBreak();
    EXPECT_EQ(ReadKey(), 3);
    WriteLine("still running");
    EXPECT_EQ(RowText(1), Padded("still running"));
    // ReadKey used up the break when it returned 3, so turning the check on again must not end the
    // program at the next write.
    SetBreakCheck(true);
    WriteText("and on");
    EXPECT_EQ(RowText(2), Padded("and on"));
}

struct LineCase {
    const char* Name;
    std::string PreviousLine;  // entered before, for Ctrl-D and Ctrl-F
    std::string Keys;          // without the final Enter
    std::string Line;
};

using test_support::PrintTo;

class ReadLineTest : public ConsoleTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ReadLineTest, EditsEchoesAndEndsOnEnter) {
    const LineCase& c = GetParam();
    // One case types code 3, which would end the program inside ReadLine if break checking were
    // on.
    SetBreakCheck(false);
    if (!c.PreviousLine.empty()) {
        QueueKeys(c.PreviousLine + "\r");
        ASSERT_EQ(ReadLine().ToString(), c.PreviousLine);
        ClearScreen();
    }
    GotoXY(5, 3);
    QueueKeys(c.Keys + "\r");

    EXPECT_EQ(ReadLine().ToString(), c.Line);

    const std::string shown = std::string(4, ' ') + c.Line;
    if (shown.size() <= static_cast<std::size_t>(kScreenColumns)) {
        EXPECT_EQ(RowText(3), Padded(shown));
    }
    EXPECT_EQ(WhereX(), 1);
    // Enter goes to the row below the last one used: the longest line fills 4 + 126 = 130 columns
    // and wraps once, so 4 + 130 / 80 = 5.
    EXPECT_EQ(WhereY(), 4 + static_cast<int>(shown.size()) / kScreenColumns);
}

// Recall copies from the earlier line at the position the new one has reached: after ab, two
// Ctrl-D take the third and fourth letters of hello, giving abll. In the length case 126 of the
// 130 x are kept, the backspace leaves 125 and y makes 126 again. Literals are split after codes
// such as \x13 because a following c would count as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Keys, ReadLineTest,
    ::testing::Values(LineCase{"Plain", "", "W1AW de K2", "W1AW de K2"},
                      LineCase{"Empty", "", "", ""},
                      LineCase{"BackspaceErasesTheLast", "", "abx\bc", "abc"},
                      LineCase{"CtrlSErasesTheLast", "",
                               "abx\x13"
                               "c",
                               "abc"},
                      LineCase{"BackspaceOnEmptyDoesNothing", "", "\b\ba", "a"},
                      LineCase{"EscapeErasesAll", "", "abc\x1bxy", "xy"},
                      LineCase{"CtrlAErasesAll", "", "abc\x01xy", "xy"},
                      LineCase{"ControlKeysAreIgnored", "",
                               "a\tb\x03\n\x1a"
                               "c",
                               "abc"},
                      LineCase{"ExtendedKeysAreIgnored", "", std::string("a\0Kb\0;", 6), "ab"},
                      LineCase{"HighCodesAreCharacters", "", "\xe9\xff", "\xe9\xff"},
                      LineCase{"AtMost126Characters", "", std::string(130, 'x') + "\by",
                               std::string(125, 'x') + "y"},
                      LineCase{"CtrlDBringsBackOne", "hello", "\x04\x04", "he"},
                      LineCase{"CtrlDAfterTypingContinuesThere", "hello", "ab\x04\x04", "abll"},
                      LineCase{"CtrlFBringsBackTheRest", "hello", "x\x06", "xello"},
                      LineCase{"CtrlDPastThePreviousEndDoesNothing", "hi",
                               "\x06\x04\x04"
                               "!",
                               "hi!"},
                      LineCase{"RecallWithoutAPreviousLineDoesNothing", "",
                               "\x04\x06"
                               "a",
                               "a"}),
    RowName());

TEST_F(KeyInputTest, ErasedCharactersAreBlankedOnScreen) {
    QueueKeys("abcdef\b\b\r");
    EXPECT_EQ(ReadLine().ToString(), "abcd");
    // Padded demands blanks up to column 80, so e and f must be gone from the screen and not only
    // from the returned line.
    EXPECT_EQ(RowText(1), Padded("abcd"));
    QueueKeys("xyz\x1b\r");
    EXPECT_EQ(ReadLine().ToString(), "");
    EXPECT_EQ(RowText(2), Padded(""));
}

// The exit hook reports what the screen shows, from inside the dying program.
void ReportCursorRowOnExit() {
    // The cursor is already on the next line when the hook runs, so the text and its ^C stand one
    // row above it.
    std::fprintf(stderr, "[%s]", RowText(WhereY() - 1).c_str());
}

struct BreakCase {
    const char* Name;
    void (*Act)();
};

class BreakCheckTest : public ConsoleTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(BreakCheckTest, CtrlBreakEndsTheProgramWithCaretCAndExitCode255) {
    // The break must strike before the call does its work: exit code 0 would mean that Act
    // returned, and "more" on the row would not match, since only blanks may follow ^C.
    ASSERT_EXIT(
        {
            platform::AtProgramExit(ReportCursorRowOnExit);
            WriteText("typed");
            QueueBreak();
            GetParam().Act();
            std::exit(0);
        },
        ::testing::ExitedWithCode(255), "\\[typed\\^C +\\]");
}

INSTANTIATE_TEST_SUITE_P(NextConsoleCall, BreakCheckTest,
                         ::testing::Values(BreakCase{"ReadKey", [] { ReadKey(); }},
                                           BreakCase{"ReadLine", [] { ReadLine(); }},
                                           BreakCase{"WriteText", [] { WriteText("more"); }},
                                           BreakCase{"WriteLine", [] { WriteLine("more"); }},
                                           BreakCase{"ReadKeyAfterKeyPressed",
                                                     [] {
                                                         if (KeyPressed()) {
                                                             ReadKey();
                                                         }
                                                     }}),
                         RowName());

TEST_F(KeyInputTest, CtrlCInReadLineWithBreakCheckOnEndsLikeCtrlBreak) {
    ASSERT_EXIT(
        {
            platform::AtProgramExit(ReportCursorRowOnExit);
            QueueKeys("ab\x03");
            ReadLine();
            std::exit(0);
        },
        ::testing::ExitedWithCode(255), "\\[ab\\^C +\\]");
}

void FirstHook() {
    std::fputs("first;", stderr);
}
void SecondHook() {
    std::fputs("second;", stderr);
}

TEST_F(KeyInputTest, ExitProgramRunsTheHooksInReverseOrderAndKeepsItsCode) {
    ASSERT_EXIT(
        {
            platform::AtProgramExit(FirstHook);
            platform::AtProgramExit(SecondHook);
            ExitProgram(7);
        },
        ::testing::ExitedWithCode(7), "second;first;");
}

TEST_F(KeyInputTest, ReturnFromMainRunsTheHooksToo) {
    // Returning from main calls std::exit with the returned value, so std::exit(0) stands for it
    // here, and the hook must run without ExitProgram.
    ASSERT_EXIT(
        {
            StartConsole();
            platform::testing::UseTestConsole(clock_);
            platform::AtProgramExit(FirstHook);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "first;");
}

}  // namespace
