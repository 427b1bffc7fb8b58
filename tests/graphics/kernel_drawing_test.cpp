// What the kernel's drawing calls put into the framebuffer.

#include <gtest/gtest.h>

#include <iostream>
#include <random>

#include "platform/graphics/framebuffer.h"
#include "tests/graphics/graph_fixture.h"

namespace graphics_test {
namespace {

using platform::testing::Framebuffer;

// Opens a mode on the headless framebuffer, makes drawing calls and reads the result back, pixel
// by pixel or as a snapshot to compare with another. The graphics state is global: colour,
// viewport and text settings stay in force until changed, so the calls ahead of a drawing decide
// what it leaves. The fixture resets that state around a test, and tests that need several fresh
// screens reset and reopen in between. The last test uses a Framebuffer of its own, without the
// kernel, to check how changes are recorded.
class DrawingTest : public GraphicsTest {};

TEST_F(DrawingTest, RectangleIsExactlyItsOutline) {
    struct Row {
        int ViewLeft, ViewTop;
        int X1, Y1, X2, Y2;
    };
    // Coordinates count from the viewport's corner: 10,20 to 30,21 at 71,251 lands on 81,271 to
    // 101,272, two rows with no interior. 5,5 to 5,9 collapses to a vertical line, and the last
    // row runs along the four screen edges.
    const Row rows[] = {
        {0, 0, 2, 188, 637, 223},  // corners given either way round
        {0, 0, 637, 223, 2, 188}, {71, 251, 10, 20, 30, 21},
        {0, 0, 5, 5, 5, 9},       {0, 0, 0, 0, 639, 479},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "rectangle " << row.X1 << "," << row.Y1 << " " << row.X2 << "," << row.Y2
                     << " in a viewport at " << row.ViewLeft << "," << row.ViewTop);
        // Without a fresh screen, the previous row's outline would be counted as wrong pixels.
        platform::testing::ResetGraphics();
        Open(9, 2);
        SetViewPort(static_cast<std::int16_t>(row.ViewLeft), static_cast<std::int16_t>(row.ViewTop),
                    639, 479, true);
        SetColor(9);
        Rectangle(static_cast<std::int16_t>(row.X1), static_cast<std::int16_t>(row.Y1),
                  static_cast<std::int16_t>(row.X2), static_cast<std::int16_t>(row.Y2));
        const int left = row.ViewLeft + std::min(row.X1, row.X2);
        const int right = row.ViewLeft + std::max(row.X1, row.X2);
        const int top = row.ViewTop + std::min(row.Y1, row.Y2);
        const int bottom = row.ViewTop + std::max(row.Y1, row.Y2);
        const auto screen = Framebuffer();
        // Counted over the whole screen, so a filled interior or a stray pixel outside fails as
        // well, with one message for the row instead of one for each pixel.
        int wrong = 0;
        for (int y = 0; y < screen.Height; ++y) {
            for (int x = 0; x < screen.Width; ++x) {
                const bool inside = x >= left && x <= right && y >= top && y <= bottom;
                const bool edge = inside && (x == left || x == right || y == top || y == bottom);
                wrong += (screen.At(x, y) == (edge ? 9 : 0)) ? 0 : 1;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(DrawingTest, NothingIsDrawnOutsideAClippingViewport) {
    // Fixed, so a failing run can be repeated with the same build.
    const unsigned seed = 20260930;
    std::cout << "random seed " << seed << "\n";
    std::mt19937 random(seed);
    // These are screen positions, reaching past the 640x480 screen on each side. Subtracting 200
    // and 150 below turns them into viewport coordinates: 700 becomes 500, which the viewport at
    // 200 puts back at 700.
    std::uniform_int_distribution<int> place(-300, 700);
    Open(9, 2);
    SetViewPort(200, 150, 260, 190, true);
    SetColor(15);
    int drawn = 0;
    for (int i = 0; i < 200; ++i) {
        // Fonts 1 to 3 and sizes 7 to 10 rotate at different rates, so twelve iterations pair each
        // font with each size. The two justifications go through their nine pairs in nine
        // iterations.
        SetTextStyle(static_cast<std::int16_t>(1 + i % 3), 0, static_cast<std::int16_t>(7 + i % 4));
        SetTextJustify(static_cast<std::int16_t>(i % 3), static_cast<std::int16_t>(i / 3 % 3));
        OutTextXY(static_cast<std::int16_t>(place(random) - 200),
                  static_cast<std::int16_t>(place(random) - 150), "WMW 0123 gjpqy");
        Rectangle(static_cast<std::int16_t>(place(random) - 200),
                  static_cast<std::int16_t>(place(random) - 150),
                  static_cast<std::int16_t>(place(random) - 200),
                  static_cast<std::int16_t>(place(random) - 150));
    }
    const auto screen = Framebuffer();
    for (int y = 0; y < screen.Height; ++y) {
        for (int x = 0; x < screen.Width; ++x) {
            const bool inside = x >= 200 && x <= 260 && y >= 150 && y <= 190;
            if (inside) {
                drawn += screen.At(x, y) != 0 ? 1 : 0;
            } else {
                ASSERT_EQ(screen.At(x, y), 0) << "at " << x << "," << y;
            }
        }
    }
    // Guards against an empty success: if nothing were drawn at all, the checks outside the
    // viewport would pass too. The viewport holds 61 * 41 = 2501 pixels.
    EXPECT_GT(drawn, 100) << "the viewport itself was drawn into";
}

TEST_F(DrawingTest, WithoutClippingDrawingReachesTheScreensEdges) {
    Open(9, 2);
    SetViewPort(300, 200, 340, 220, false);
    // Offset by the viewport's corner, -300,-200 becomes 0,0 and 339,279 becomes 639,479, far
    // outside the 41x21 viewport.
    Rectangle(-300, -200, 339, 279);
    const auto screen = Framebuffer();
    EXPECT_NE(screen.At(0, 0), 0);
    EXPECT_NE(screen.At(639, 479), 0);
}

TEST_F(DrawingTest, ColoursAreCutToTheModesRange) {
    struct Row {
        std::int16_t Driver;
        std::int16_t Mode;
        std::uint16_t Colour;
        std::uint8_t Drawn;
    };
    // The sixteen-colour modes keep the low four bits: 26 becomes 10 and 0x1F6 becomes 6. The CGA
    // rows are held at the highest colour instead: 5 gives 3, where keeping two bits would give 1,
    // and 300 gives 3, not 0.
    const Row rows[] = {
        {9, 2, 26, 10}, {9, 2, 25, 9}, {9, 2, 15, 15}, {3, 1, 0x1F6, 6},
        {1, 1, 5, 3},   {1, 1, 2, 2},  {1, 1, 300, 3}, {7, 0, 5, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "colour " << row.Colour << " in pair " << row.Driver << "," << row.Mode);
        platform::testing::ResetGraphics();
        Open(row.Driver, row.Mode);
        SetColor(row.Colour);
        Rectangle(1, 1, 3, 3);
        EXPECT_EQ(Framebuffer().At(1, 1), row.Drawn);
    }
}

TEST_F(DrawingTest, ClearViewPortBlanksOnlyTheViewport) {
    Open(9, 2);
    SetColor(14);
    // The 240 nested outlines cover the screen completely; the innermost, from 239,239 to 400,240,
    // is two rows with no gap. They are drawn before the viewport is set, which would shift and
    // clip them.
    for (std::int16_t i = 0; i < 240; ++i) {
        Rectangle(i, i, static_cast<std::int16_t>(639 - i), static_cast<std::int16_t>(479 - i));
    }
    SetViewPort(71, 251, 569, 477, true);
    ClearViewPort();
    const auto screen = Framebuffer();
    for (int y = 0; y < screen.Height; ++y) {
        for (int x = 0; x < screen.Width; ++x) {
            const bool inside = x >= 71 && x <= 569 && y >= 251 && y <= 477;
            ASSERT_EQ(screen.At(x, y), inside ? 0 : 14) << "at " << x << "," << y;
        }
    }
}

TEST_F(DrawingTest, TheSameTextDrawnAgainChangesNoPixel) {
    Open(9, 2);
    SetViewPort(71, 251, 569, 477, true);
    SetTextJustify(1, 1);
    // Sets font and colour anew at its start, because a run leaves font 2 and colour 15 behind,
    // which would alter the next run's first line.
    auto draw_face = [] {
        SetTextStyle(1, 0, 9);
        SetColor(14);
        OutTextXY(250, 30, "12:59 pm");
        SetTextStyle(2, 0, 9);
        SetColor(12);
        OutTextXY(250, 145, "Wednesday");
        SetColor(15);
        OutTextXY(250, 188, "September 30, 2026");
    };
    draw_face();
    const auto first = Snapshot();
    draw_face();
    EXPECT_EQ(Snapshot(), first);
    // Comparing with a fresh screen as well shows that the first drawing owed nothing to state
    // left from before.
    platform::testing::ResetGraphics();
    Open(9, 2);
    SetViewPort(71, 251, 569, 477, true);
    SetTextJustify(1, 1);
    draw_face();
    EXPECT_EQ(Snapshot(), first) << "a fresh screen gets the same pixels";
}

TEST_F(DrawingTest, TextInAViewportIsPlacedFromItsCorner) {
    Open(9, 2);
    SetTextStyle(1, 0, 4);
    SetViewPort(71, 251, 569, 477, false);
    OutTextXY(20, 30, "Hg");
    const auto in_viewport = Snapshot();
    platform::testing::ResetGraphics();
    Open(9, 2);
    SetTextStyle(1, 0, 4);
    // 71 + 20 = 91 and 251 + 30 = 281, so both texts start at the same screen point. The style was
    // set before the viewport above, so the match also needs SetViewPort to leave text settings
    // alone.
    OutTextXY(91, 281, "Hg");
    EXPECT_EQ(Snapshot(), in_viewport);
}

TEST_F(DrawingTest, RefusedSettingsLeaveWhatWasInForce) {
    // `settings` runs after the valid style and justification and before the text, so a refused
    // call must give the same picture as no call, with no part of it taken over, such as the size
    // 8.
    auto draw = [](auto settings) {
        platform::testing::ResetGraphics();
        Open(9, 2);
        SetTextStyle(1, 0, 4);
        SetTextJustify(1, 1);
        settings();
        OutTextXY(320, 240, "Hello");
        return Snapshot();
    };
    const auto plain = draw([] {});
    EXPECT_EQ(draw([] { SetTextJustify(3, 3); }), plain);
    EXPECT_EQ(draw([] { SetTextStyle(1, 1, 8); }), plain);
    const auto builtin = draw([] { SetTextStyle(0, 0, 1); });
    // Shows that font 0 looks different from the style in force; otherwise the next comparison
    // could not tell a fallback from a refusal.
    EXPECT_NE(builtin, plain);
    EXPECT_EQ(draw([] { SetTextStyle(7, 0, 8); }), builtin)
        << "an unknown font gives font 0, size 1";
}

}  // namespace
}  // namespace graphics_test

// The window presents only a screen that changed; a redraw of the same pixels must not count.
TEST(FramebufferChangeTest, OnlyPixelsTakingANewColourCountAsAChange) {
    using platform::graphics::Framebuffer;
    using platform::graphics::PixelRect;
    Framebuffer screen;
    screen.Reset(16, 16);
    EXPECT_EQ(screen.TakeChanged(), screen.Bounds()) << "a new mode's blank screen must be shown";
    // TakeChanged hands over the area and empties it, so a second call with no drawing between
    // finds nothing.
    EXPECT_TRUE(screen.TakeChanged().Empty());

    const PixelRect whole = screen.Bounds();
    struct Step {
        const char* What;
        // Plain function pointers cannot capture, so the clip rectangle is passed in.
        void (*Draw)(Framebuffer&, const PixelRect&);
        bool Changes;
    };
    // The steps share one screen and depend on their order: a repeat changes nothing just because
    // its forerunner already left those colours.
    const Step steps[] = {
        {"plot the colour already there", [](Framebuffer& s, const PixelRect&) { s.Plot(3, 3, 0); },
         false},
        {"plot a new colour", [](Framebuffer& s, const PixelRect&) { s.Plot(3, 3, 5); }, true},
        {"line in a new colour",
         [](Framebuffer& s, const PixelRect& c) { DrawLine(s, c, 0, 0, 15, 9, 7); }, true},
        {"the same line again",
         [](Framebuffer& s, const PixelRect& c) { DrawLine(s, c, 0, 0, 15, 9, 7); }, false},
        {"fill with a new colour",
         [](Framebuffer& s, const PixelRect&) {
             // Counts as a change because pixel 3,3, plotted in colour 5 earlier, lies inside the
             // box and turns to 0.
             s.Fill({2, 2, 9, 9}, 0);
         },
         true},
        {"the same fill again",
         [](Framebuffer& s, const PixelRect&) {
             s.Fill({2, 2, 9, 9}, 0);
         },
         false},
    };
    for (const Step& step : steps) {
        step.Draw(screen, whole);
        EXPECT_EQ(!screen.TakeChanged().Empty(), step.Changes) << step.What;
    }
}
