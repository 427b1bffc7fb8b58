// What the console makes of a terminal's answers, and the colours it picks, in memory.

#include "platform/console/terminal_answers.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace console_test {
namespace {

using platform::TerminalRgb;

// What the console makes of everything the terminal sent since the questions, at once.
platform::TerminalAnswers ReadTerminalAnswers(std::string_view bytes) {
    platform::TerminalReplies replies;
    std::string keys;
    // The keys are needed for the call but not looked at here; the next test checks them.
    replies.Feed(bytes, keys);
    return replies.Answers();
}

TEST(TerminalAnswersTest, ReadsPicturesAndPixelSizeFromTheAnswers) {
    struct Row {
        const char* Bytes;
        bool Complete, Sixel, Kitty;
        // The terminal's size report gives height before width: "4;480;640t" means 640 wide and
        // 480 high.
        int Width, Height;
    };
    // Complete follows the closing "\x1b[?...c" answer, whatever it lists, so a terminal without
    // pictures still completes. Attribute 4 must be a whole number between semicolons: neither 64
    // nor a long number ending in 4 counts. One impossible number voids the pair, so 65536 by 640
    // gives 0 and 0.
    const Row rows[] = {
        {"", false, false, false, 0, 0},
        {"\x1b[?1;2c", true, false, false, 0, 0},                     // a VT100
        {"\x1b[?63;1;2;4;6;9;15;22c", true, true, false, 0, 0},       // sixel: attribute 4
        {"\x1b[?64;1;2;6;9;15;18;21;22c", true, false, false, 0, 0},  // 64 is not 4
        {"\x1b[4;480;640t\x1b[?62;4c", true, true, false, 640, 480},  // XTWINOPS 14 first
        {"\x1b_Gi=31;OK\x1b\\\x1b[?62;c", true, false, true, 0, 0},   // kitty graphics
        {"\x1b_Gi=31;ENOTSUPPORTED\x1b\\\x1b[?62c", true, false, false, 0, 0},
        {"q\x1b[4;480;64", false, false, false, 0, 0},  // cut short
        // Numbers no screen has count for nothing, and are never read past their bound.
        {"\x1b[4;99999999999;99999999999t\x1b[?62;4c", true, true, false, 0, 0},
        {"\x1b[4;65536;640t\x1b[?62c", true, false, false, 0, 0},
        {"\x1b[4;-480;-640t\x1b[?62c", true, false, false, 0, 0},
        {"\x1b[?62;99999999999999999994c", true, false, false, 0, 0},
    };
    for (const Row& row : rows) {
        const platform::TerminalAnswers answers = ReadTerminalAnswers(row.Bytes);
        // PrintToString shows the Esc bytes as escapes, so a failure does not send live sequences
        // to the terminal.
        EXPECT_EQ(answers.Complete, row.Complete)
            << ::testing::PrintToString(std::string(row.Bytes));
        EXPECT_EQ(answers.Sixel, row.Sixel) << ::testing::PrintToString(std::string(row.Bytes));
        EXPECT_EQ(answers.KittyGraphics, row.Kitty)
            << ::testing::PrintToString(std::string(row.Bytes));
        EXPECT_EQ(answers.PixelWidth, row.Width)
            << ::testing::PrintToString(std::string(row.Bytes));
        EXPECT_EQ(answers.PixelHeight, row.Height)
            << ::testing::PrintToString(std::string(row.Bytes));
    }
}

// Whole, and one byte a read as a slow link brings them: the same keys and the same answers.
TEST(TerminalAnswersTest, KeepsAnswersApartFromKeysHoweverTheyAreCut) {
    struct Row {
        const char* Name;
        std::string Bytes;
        std::string Keys;
        bool Complete;
    };
    // The limit in semicolons plus 7 more bytes, so it is over the limit whatever kLongestAnswer
    // is. Its final "c" must not count as a complete answer.
    const std::string long_answer = "\x1b[?62" + std::string(platform::kLongestAnswer, ';') + "4c";
    // Bytes that turn out not to be an answer come back as keys in full, as "\x1b[4;4\x03" does; a
    // recognised or overlong answer leaves nothing among them.
    const Row rows[] = {
        {"answer among keys", "ab\x1b[4;480;640tc\x1b[?62;4cd", "abcd", true},
        {"kitty answer", "\x1b_Gi=31;OK\x1b\\q", "q", false},
        {"keys' sequences pass", "\x1b[A\x1b[2~\x1bOP\x1b[1;5C\x1b[<0;1;2M",
         "\x1b[A\x1b[2~\x1bOP\x1b[1;5C\x1b[<0;1;2M", false},
        {"Alt and _ is no answer", "\x1b_q", "\x1b_q", false},
        {"a control breaks a sequence off", "\x1b[4;4\x03", "\x1b[4;4\x03", false},
        {"too long: dropped whole", long_answer + "x", "x", false},
        {"an Esc inside a command begins anew", "\x1b_Gab\x1b[Bz", "\x1b[Bz", false},
    };
    for (const Row& row : rows) {
        for (const bool byte_by_byte : {false, true}) {
            // New for each pass, since an unfinished sequence is kept from one Feed to the next.
            platform::TerminalReplies replies;
            std::string keys;
            if (byte_by_byte) {
                for (char byte : row.Bytes) {
                    // The length is given because a single char has no terminating zero. The view
                    // is good only during this call, as `byte` is the loop's own copy.
                    replies.Feed(std::string_view(&byte, 1), keys);
                }
            } else {
                replies.Feed(row.Bytes, keys);
            }
            EXPECT_EQ(keys, row.Keys) << row.Name << (byte_by_byte ? ", byte by byte" : "");
            EXPECT_EQ(replies.Answers().Complete, row.Complete) << row.Name;
        }
    }
}

TEST(TerminalAnswersTest, AnEscAloneIsHeldUntilGivenUp) {
    platform::TerminalReplies replies;
    std::string keys;
    // A lone Esc may be the key or the start of a sequence, so it is held back until more bytes
    // come or the caller gives up.
    replies.Feed("\x1b", keys);
    EXPECT_TRUE(replies.HoldsLoneEscape());
    EXPECT_EQ(keys, "");
    replies.GiveUpEscape(keys);
    EXPECT_EQ(keys, "\x1b");
    replies.Feed("\x1b[4;48", keys);
    EXPECT_TRUE(replies.InsideAnswer());
    // Drops the held "\x1b[4;48" without passing it on as keys. The late "0t" then belongs to no
    // answer and arrives as typed.
    replies.GiveUpAnswer();
    replies.Feed("0tq", keys);
    // Keys gather over all the calls, so the first Esc is still there. The literal is split
    // because "\x1b0" would be read as one hex escape.
    EXPECT_EQ(keys,
              "\x1b"
              "0tq");
}

TEST(TerminalAnswersTest, ThePeriodColoursFindTheirTerminalColours) {
    struct Row {
        TerminalRgb Colour;
        int Standard, Indexed;
    };
    // Indexed colours come from 16 up, the cube being 16 + 36r + 6g + b with levels 0, 95, 135,
    // 175, 215, 255. AA5500 is nearest to 175, 95, 0, so 16 + 108 + 6 = 130. Grey 555555 (85) is
    // closer to the grey ramp's 88, index 240, than to the cube's 95.
    const Row rows[] = {
        {{0x00, 0x00, 0x00}, 0, 16},   {{0xAA, 0x55, 0x00}, 3, 130},  {{0x55, 0xFF, 0xFF}, 14, 87},
        {{0xFF, 0xFF, 0x55}, 11, 227}, {{0xFF, 0xFF, 0xFF}, 15, 231}, {{0x55, 0x55, 0x55}, 8, 240},
        {{0x00, 0x00, 0xAA}, 4, 19},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(platform::NearestStandardColour(row.Colour), row.Standard)
            << int{row.Colour.Red} << "," << int{row.Colour.Green} << "," << int{row.Colour.Blue};
        EXPECT_EQ(platform::NearestIndexedColour(row.Colour), row.Indexed)
            << int{row.Colour.Red} << "," << int{row.Colour.Green} << "," << int{row.Colour.Blue};
    }
}

}  // namespace
}  // namespace console_test
