/*
 * Feeds queued keystrokes to EditField on a simulated console and checks the text left in
 * Entries.FieldBuffer, the cells drawn, the cursor and the bell count. The fixture places the
 * cursor and colour for the field; each test then sets Entries.FieldLimit and queues its keys
 * before the call, since EditField waits for input. Table rows cover the key rules, while separate
 * tests cover repeated calls, a late key and the break keys that end the process.
 */
#include "setup/field_editor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

#include "platform/console/console.h"
#include "platform/console/console_test_seam.h"
#include "setup/setup_entries.h"
#include "tests/row_name.h"
#include "tests/setup/unexpected_exit_guard.h"

namespace {

using namespace std::string_literals;
using platform::testing::BellCount;
using platform::testing::CellAt;
using platform::testing::QueueKeys;
using platform::testing::RowText;

constexpr int kFieldColumn = 37;
constexpr int kFieldRow = 6;
constexpr std::uint8_t kEntryAttribute = 14;

class FieldEditorTest : public ::testing::Test {
  protected:
    // The console has to be in place before the colour and cursor are set, as EditField draws with
    // whatever is current. Entries is global, so resetting it keeps one test's limit and text out
    // of the next.
    void SetUp() override {
        setup_testing::GuardAgainstUnexpectedEnd();
        platform::testing::UseTestConsole(clock_);
        Entries = SetupEntries{};
        SetTextAttribute(kEntryAttribute);
        GotoXY(kFieldColumn, kFieldRow);
    }
    void TearDown() override { platform::testing::StopTestConsole(); }

    platform::FakeTimeSource clock_{platform::LocalReading{}};
};

struct EditCase {
    const char* Name;
    std::int16_t Limit;
    std::string Keys;
    std::string Buffer;  // what EditField returns
    std::string Shown;  // what the row shows from the field's column on; the cursor stands after it
    int Bells;
};

// Trailing blanks stay on the screen but are dropped from the text, hence rows where Buffer and
// Shown differ. With limit 1, "ab\bc\r" takes a, rings for b, frees the place on backspace and
// takes c. A zero byte and the byte after it form one extended key, so \x03 or \r behind a zero
// ends nothing; that row needs the s suffix, or its string would stop at the first zero.
const EditCase kEditCases[] = {
    {"SecondKeyAtLimit1Rings", 1, "ab\r", "a", "a", 1},
    {"BackspaceFreesThePlaceAgain", 1, "ab\bc\r", "c", "c", 1},
    {"BackspaceErasesOnScreen", 6, "ab\bc\r", "ac", "ac", 0},
    {"EnterAlone", 6, "\r", "", "", 0},
    {"OnlyBlanks", 6, "   \r", "", "   ", 0},
    {"LeadingBlanksKeptTrailingDropped", 6, "  ab \r", "  ab", "  ab ", 0},
    {"BlanksCountAgainstTheLimit", 3, "   x\r", "", "   ", 1},
    {"DeleteActsAsBackspace", 6,
     "ab\x7f\x7f\x7f"
     "c\r",
     "c", "c", 0},
    {"BackspaceAndDeleteOnEmptyDoNothing", 6,
     "\b\x7f"
     "a\r",
     "a", "a", 0},
    {"ExtendedKeysDropTheirSecondCode", 6, "a\0Kb\0\x03\0\r\0;c\r"s, "abc", "abc", 0},
    {"ControlKeysIgnoredSilently", 6,
     "a\t\x1b\x01\n\x02\x1a"
     "b\r",
     "ab", "ab", 0},
    // Codes 128-255 are characters of the code page (â, ì, ê, Á-like box pieces), never keys that
    // end the field or the program.
    {"CodePageCharactersAreTyped", 6, "\x83\x8d\x88\xc1\xff\r", "\x83\x8d\x88\xc1\xff",
     "\x83\x8d\x88\xc1\xff", 0},
    {"CodePageCharactersCountAgainstTheLimit", 2, "\x82\x81\x84\b\x94\r", "\x82\x94", "\x82\x94",
     1},
};

void PrintTo(const EditCase& edit, std::ostream* out) {
    *out << edit.Name;
}

class KeyStreamTest : public FieldEditorTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(KeyStreamTest, LeavesTextAndScreen) {
    const EditCase& edit = GetParam();
    Entries.FieldLimit = edit.Limit;
    QueueKeys(edit.Keys);

    EditField();

    EXPECT_EQ(Entries.FieldBuffer.ToString(), edit.Buffer);
    std::string expected_row = edit.Shown;
    // Padding to the right edge, 44 cells on an 80-column row, also catches characters left over
    // after a backspace.
    expected_row.resize(kScreenColumns - kFieldColumn + 1, ' ');
    EXPECT_EQ(RowText(kFieldRow).substr(kFieldColumn - 1), expected_row);
    for (std::size_t i = 0; i < edit.Shown.size(); ++i) {
        EXPECT_EQ(CellAt(kFieldColumn + static_cast<int>(i), kFieldRow).Attribute, kEntryAttribute);
    }
    EXPECT_EQ(WhereX(), kFieldColumn + static_cast<int>(edit.Shown.size()));
    EXPECT_EQ(WhereY(), kFieldRow);
    EXPECT_EQ(BellCount(), edit.Bells);
}

INSTANTIATE_TEST_SUITE_P(EditField, KeyStreamTest, ::testing::ValuesIn(kEditCases), RowName());

// The first call stops at its Enter and leaves "d\r" queued; text carried over would give "abcd".
TEST_F(FieldEditorTest, EachCallStartsEmpty) {
    Entries.FieldLimit = 6;
    QueueKeys("abc\rd\r");
    EditField();
    EditField();
    EXPECT_EQ(Entries.FieldBuffer.ToString(), "d");
}

// The editor relies on KeyPressed sleeping until a key arrives instead of returning at once; a
// key that comes only after some seconds must still be taken, with the time spent waiting.
TEST_F(FieldEditorTest, WaitsForALateKey) {
    Entries.FieldLimit = 6;
    platform::testing::QueueKeysAfter(std::chrono::seconds(3), "x\r");
    EditField();
    EXPECT_EQ(Entries.FieldBuffer.ToString(), "x");
    EXPECT_GE(clock_.Elapsed(), std::chrono::seconds(3));
}

using FieldEditorDeathTest = FieldEditorTest;

// The braced statement runs in a child process, so the limit and keys set there do not reach the
// next round. The two strings break off an empty field and a partly typed one.
TEST_F(FieldEditorDeathTest, BreakKeysEndTheProgramWithZero) {
    for (const char* keys : {"\x03", "ab\x03"}) {
        SCOPED_TRACE(::testing::PrintToString(keys));
        EXPECT_EXIT(
            {
                setup_testing::ExpectProgramEnd();
                Entries.FieldLimit = 6;
                QueueKeys(keys);
                EditField();
            },
            ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
