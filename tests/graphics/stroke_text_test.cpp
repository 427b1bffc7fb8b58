// The stroked fonts' sizes and where justification puts a text.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/graphics/graph_fixture.h"

namespace graphics_test {
namespace {

// Draws single texts in the 640 by 480 mode and measures the box of their ink, to pin down glyph
// heights, advances and justification. SetUp opens the mode once per test; Ink then clears the
// screen and sets font, size and justification anew on each call, so one measurement can't affect
// the next. The tests compare such boxes with computed sizes or with each other, and the last one
// compares whole snapshots.
class StrokeTextTest : public GraphicsTest {
  protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        Open(9, 2);
    }
    // Draws `text` alone on a blank screen and measures its ink.
    static PixelBox Ink(std::int16_t font, std::int16_t size, std::int16_t horizontal,
                        std::int16_t vertical, int x, int y, const Text& text) {
        // The viewport covers the full screen, so x and y are screen coordinates and the clearing
        // leaves no earlier ink for AnyInk to find.
        SetViewPort(0, 0, 639, 479, true);
        ClearViewPort();
        SetTextStyle(font, 0, size);
        SetTextJustify(horizontal, vertical);
        OutTextXY(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), text);
        return AnyInk();
    }
};

TEST_F(StrokeTextTest, CapitalsScaleBySizeFromTwentyOnePixelsAtSizeFour) {
    // Capitals span 21 units; sizes 1 to 10 scale them as the table gives, larger sizes as 10.
    const double scales[] = {3.0 / 5, 2.0 / 3, 3.0 / 4, 1, 4.0 / 3, 5.0 / 3, 2, 5.0 / 2, 3, 4};
    for (int font : {1, 3}) {
        for (int size = 1; size <= 12; ++size) {
            // Size 1 reads the first entry and sizes 10, 11 and 12 all read the last, so an H is
            // 12.6 units high at size 1 and 84 at size 12.
            const double scale = scales[std::min(size, 10) - 1];
            const PixelBox ink = Ink(static_cast<std::int16_t>(font),
                                     static_cast<std::int16_t>(size), 0, 0, 100, 300, "H");
            // Half a pixel of tolerance fixes the rounding to the nearest pixel: 12.6 must show as
            // 13. At size 8 the height is 52.5, and both 52 and 53 pass.
            EXPECT_NEAR(ink.Bottom - ink.Top, 21 * scale, 0.5)
                << "font " << font << " size " << size;
        }
    }
}

TEST_F(StrokeTextTest, SmallCapitalsAreSixPixelsAtSizeFour) {
    const PixelBox unit_size = Ink(2, 4, 0, 0, 100, 300, "H");
    EXPECT_EQ(unit_size.Bottom - unit_size.Top, 6);
    const PixelBox title_size = Ink(2, 8, 0, 0, 100, 300, "H");
    // Size 8 has the same 5/2 scale as in the other stroked fonts: 6 * 5/2 = 15.
    EXPECT_EQ(title_size.Bottom - title_size.Top, 15);
    const PixelBox capital = Ink(2, 4, 0, 2, 100, 300, "H");
    // Both letters are placed by the top of the capitals' box, so they share a baseline and the
    // difference of their bottoms is the descent alone.
    const PixelBox descender = Ink(2, 4, 0, 2, 100, 300, "p");
    EXPECT_EQ(descender.Bottom - capital.Bottom, 2) << "descenders reach 2 below the baseline";
}

TEST_F(StrokeTextTest, TheBuiltInFontFillsAnEightPixelCellPerSize) {
    for (int size : {1, 2, 3}) {
        const auto size16 = static_cast<std::int16_t>(size);
        const PixelBox one = Ink(0, size16, 0, 2, 100, 100, "H");
        const PixelBox shifted = Ink(0, size16, 0, 2, 100, 100, "  H");
        // The two blanks advance two cells of 8 pixels per size, 48 at size 3. Comparing the left
        // edges of the same letter cancels the gap between its cell and its ink.
        EXPECT_EQ(shifted.Left - one.Left, 16 * size) << "size " << size;
        EXPECT_NEAR(one.Bottom - one.Top, 7 * size, 0.5) << "size " << size;
    }
}

TEST_F(StrokeTextTest, TheVgaTitleStandsAtTheScreensCentre) {
    const PixelBox title = Ink(2, 8, 0, 2, 165, 10, "AMATEUR RADIO STATION");
    EXPECT_EQ(title.Top, 10);
    // The text is left-justified at 165, so it is centred only if its width comes out near 310:
    // 165 + 310 / 2 = 320.
    EXPECT_NEAR(title.CentreX(), 320, 3);
}

TEST_F(StrokeTextTest, JustificationPutsTheCapitalsBoxOnThePoint) {
    struct Row {
        std::int16_t Font;
        std::int16_t Size;
        const char* Text;
        int CapitalPixels;  // 21 units (Small: 6) at the size's scale
        int DescentPixels;  // how far the text's ink reaches below the baseline
    };
    // The pixel counts are units times scale, rounded: "12:59 pm" at size 9 has scale 3, giving 21
    // * 3 = 63 and a descent of 7 * 3 = 21. "Sunday" at size 6 has scale 5/3, giving 35 and 11.67,
    // rounded to 12.
    const Row rows[] = {
        {1, 4, "HELLO", 21, 0},     {1, 9, "12:59 pm", 63, 21},
        {2, 9, "Wednesday", 18, 6}, {2, 9, "September 30, 2026", 18, 6},
        {1, 10, "W1AW", 84, 0},     {2, 8, "AMATEUR RADIO STATION", 15, 0},
        {3, 6, "Sunday", 35, 12},   {0, 2, "Hey", 14, 5},
    };
    // Left-justified text starts near the left edge, right-justified ends near the right one.
    const int left_x = 10;
    const int right_x = 629;
    const int y = 240;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "font " << row.Font << " size " << row.Size << " \"" << row.Text << "\"");
        // Horizontal 0, 1 and 2 put the point at the text's left, centre and right; vertical 0, 1
        // and 2 put it at the bottom, centre and top.
        const PixelBox left_top = Ink(row.Font, row.Size, 0, 2, left_x, y, row.Text);
        const PixelBox centred = Ink(row.Font, row.Size, 1, 1, 320, y, row.Text);
        const PixelBox right_bottom = Ink(row.Font, row.Size, 2, 0, right_x, y, row.Text);
        EXPECT_EQ(left_top.Top, y);
        // The descent hangs below the justified box and does not shift it, so a text with
        // descenders keeps its capitals at the same height as one without.
        EXPECT_EQ(left_top.Bottom, y + row.CapitalPixels + row.DescentPixels);
        EXPECT_EQ(right_bottom.Bottom, y + row.DescentPixels) << "the baseline is the bottom";
        EXPECT_NEAR(centred.Top + row.CapitalPixels / 2.0, y, 1.0);
        // The ink lies inside the advance, so the advance width shows between the two.
        const int advance = (left_top.Left - left_x) - (right_bottom.Left - right_x);
        EXPECT_GE(left_top.Left, left_x);
        EXPECT_LE(right_bottom.Right, right_x);
        // The blank before the first stroke cancels out here. With a gap of 3 and an advance of
        // 100, the left ink starts at +3 and the right ink at -97, which gives 100; the centred
        // ink starts at -47, and -47 - 3 is -50, half the advance.
        EXPECT_NEAR((centred.Left - 320) - (left_top.Left - left_x), -advance / 2.0, 1.0);
        // The first and last characters' side bearings differ by a few units.
        EXPECT_NEAR(centred.CentreX(), 320, 5.0);
        // Justification may only move the text, so the ink's width must be identical.
        EXPECT_EQ(centred.Right - centred.Left, left_top.Right - left_top.Left);
    }
}

TEST_F(StrokeTextTest, CharactersWithoutAGlyphAdvanceLikeABlank) {
    const PixelBox with_blank = Ink(1, 4, 0, 2, 100, 100, "A B");
    const auto blank_picture = Snapshot();
    // The literals are split because a hex escape takes as many hex digits as follow: "\x01B"
    // would be the single character 0x1B, and the B would be lost.
    for (const char* text : {"A\x01"
                             "B",
                             "A\x7f"
                             "B",
                             "A\xe9"
                             "B"}) {
        Ink(1, 4, 0, 2, 100, 100, text);
        // The comparison covers the whole screen, so it catches stray strokes as well as a shifted
        // B. The cast makes "\xe9" report as 233 where char is signed.
        EXPECT_EQ(Snapshot(), blank_picture) << "code " << int(static_cast<unsigned char>(text[1]));
    }
    // Without this, the comparisons above would also pass if nothing had been drawn at all.
    EXPECT_FALSE(with_blank.Empty());
}

}  // namespace
}  // namespace graphics_test
