// What the console makes of a terminal's answers, and the colours it picks, in memory.

#include "platform/console/terminal_answers.h"

#include <gtest/gtest.h>

#include <string>

namespace console_test {
namespace {

using platform::ReadTerminalAnswers;
using platform::TerminalRgb;

// Feeds canned reply bytes to the parser, with no terminal involved, and compares every field of
// the result. Complete is expected only in rows holding a device attributes reply, which ends in
// "c"; a refused graphics query still counts as complete.
TEST(TerminalAnswersTest, ReadsPicturesAndPixelSizeFromTheAnswers) {
    struct Row {
        const char* Bytes;
        bool Complete, Sixel, Kitty;
        // The size reply gives height before width, so "4;480;640t" must come out as Width 640,
        // Height 480. Both stay 0 when no whole size reply arrives, as in the row that lacks its
        // final "t".
        int Width, Height;
    };
    const Row rows[] = {
        {"", false, false, false, 0, 0},
        {"\x1b[?1;2c", true, false, false, 0, 0},                     // a VT100
        {"\x1b[?63;1;2;4;6;9;15;22c", true, true, false, 0, 0},       // sixel: attribute 4
        {"\x1b[?64;1;2;6;9;15;18;21;22c", true, false, false, 0, 0},  // 64 is not 4
        {"\x1b[4;480;640t\x1b[?62;4c", true, true, false, 640, 480},  // XTWINOPS 14 first
        {"\x1b_Gi=31;OK\x1b\\\x1b[?62;c", true, false, true, 0, 0},   // kitty graphics
        {"\x1b_Gi=31;ENOTSUPPORTED\x1b\\\x1b[?62c", true, false, false, 0, 0},
        {"q\x1b[4;480;64", false, false, false, 0, 0},  // cut short
    };
    for (const Row& row : rows) {
        const platform::TerminalAnswers answers = ReadTerminalAnswers(row.Bytes);
        // PrintToString escapes the ESC bytes, so a failure message shows the row's bytes instead
        // of sending control sequences to the developer's terminal.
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

TEST(TerminalAnswersTest, ThePeriodColoursFindTheirTerminalColours) {
    struct Row {
        TerminalRgb Colour;
        // Standard is 0 to 15 in the terminal's order, where blue is 4. Every Indexed value is 16
        // or more, so black is 16 and not 0: terminals often let users redefine the first sixteen.
        int Standard, Indexed;
    };
    // The colour cube's levels are 0, 95, 135, 175, 215 and 255, numbered 16 + 36r + 6g + b.
    // AA5500 is nearest to levels 3, 1, 0, hence 16 + 108 + 6 = 130. For 555555 the grey ramp's 88
    // (index 240) is nearer to 85 than the cube's 95.
    const Row rows[] = {
        {{0x00, 0x00, 0x00}, 0, 16},   {{0xAA, 0x55, 0x00}, 3, 130},  {{0x55, 0xFF, 0xFF}, 14, 87},
        {{0xFF, 0xFF, 0x55}, 11, 227}, {{0xFF, 0xFF, 0xFF}, 15, 231}, {{0x55, 0x55, 0x55}, 8, 240},
        {{0x00, 0x00, 0xAA}, 4, 19},
    };
    for (const Row& row : rows) {
        // The int conversion prints each channel as a number; a character-sized type would be
        // streamed as a character.
        EXPECT_EQ(platform::NearestStandardColour(row.Colour), row.Standard)
            << int{row.Colour.Red} << "," << int{row.Colour.Green} << "," << int{row.Colour.Blue};
        EXPECT_EQ(platform::NearestIndexedColour(row.Colour), row.Indexed)
            << int{row.Colour.Red} << "," << int{row.Colour.Green} << "," << int{row.Colour.Blue};
    }
}

}  // namespace
}  // namespace console_test
