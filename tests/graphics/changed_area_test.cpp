// The rectangles the kernel sends its display after each drawing step, and the window's picture
// built from them alone: it must never differ from the whole screen converted and scaled again.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/graphics/graph.h"
#include "platform/graphics/graph_kernel.h"
#include "platform/graphics/picture_scaling.h"
#include "tests/support/row_name.h"

namespace graphics_test {
namespace {

using platform::graphics::Display;
using platform::graphics::GraphicsKernel;
using platform::graphics::OutputSize;
using platform::graphics::PictureArea;
using platform::graphics::PictureScaler;
using platform::graphics::PixelRect;
using platform::graphics::PixelTarget;
using platform::graphics::ScreenImage;
using test_support::PrintTo;

// Drives a GraphicsKernel through a script of drawing steps with an in-memory display attached,
// and checks after a step which rectangles arrived and what the display made of them. The kernel
// calls Show on opening and Invalidate on drawing; the display logs the rectangle and redraws that
// part of its picture. A copy of the screen's bytes taken before the step gives the true changed
// area to compare with. Screen and picture carry over from step to step, so the script's order
// matters. Separate tables at the end check the window and picture sizes used for scaling.
std::size_t PixelCount(int width, int height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

// A window in memory: it keeps its output picture up to date from the rectangles it is sent,
// converting and scaling only those, as the real window does.
class PictureDisplay final : public Display {
  public:
    explicit PictureDisplay(OutputSize output) : output_(output) {}

    bool Available() override { return true; }
    bool Show(const ScreenImage& screen) override {
        // Has to be stored before Redraw, which takes size, pixels and palette from screen_. The
        // pixels are reached through a pointer, so later redraws see what the kernel has drawn
        // since.
        screen_ = screen;
        picture_.assign(PixelCount(output_.Width, output_.Height), kLetterbox);
        Redraw(picture_, screen.Pixels->Bounds());
        return true;
    }
    // Needs Show to have run, since that supplies the screen and sizes the picture, and needs the
    // kernel to have written the new pixels before it calls.
    void Invalidate(const PixelRect& changed) override {
        Sent.push_back(changed);
        Redraw(picture_, changed);
    }
    void Close() override {}

    const std::vector<std::uint32_t>& Picture() const { return picture_; }
    // The whole screen converted and scaled afresh.
    std::vector<std::uint32_t> WholePicture() const {
        // Starts from the same letterbox value as Show, so a partial redraw that strays outside
        // the picture area shows up as a difference too.
        std::vector<std::uint32_t> whole(picture_.size(), kLetterbox);
        Redraw(whole, screen_.Pixels->Bounds());
        return whole;
    }

    // In order of arrival; the test empties it before a step, so it holds that step's rectangles
    // alone.
    std::vector<PixelRect> Sent;

  private:
    // With palette components of eight bits, a packed colour has a zero top byte and cannot equal
    // this value, so bars stay distinct from drawn pixels.
    static constexpr std::uint32_t kLetterbox = 0xDEADBEEF;

    // Partial and whole redraws both come through here and differ just in `source`, so unequal
    // pictures point to the rectangles or to the scaling of a part of the screen.
    void Redraw(std::vector<std::uint32_t>& picture, const PixelRect& source) const {
        std::uint32_t colours[256] = {};
        // Entries past ColourCount stay 0. Red 0xAA, green 0x55 and blue 0 pack to 0xAA5500.
        for (int i = 0; i < screen_.Mode->ColourCount; ++i) {
            const RgbColour& colour = screen_.Mode->Palette[i];
            colours[i] = (std::uint32_t{colour.Red} << 16) | (std::uint32_t{colour.Green} << 8) |
                         colour.Blue;
        }
        const PictureScaler scaler({screen_.Pixels->Width(), screen_.Pixels->Height()},
                                   PictureArea(output_));
        scaler.Draw(screen_.Pixels->Pixels(), colours, source,
                    PixelTarget{picture.data(), output_.Width});
    }

    OutputSize output_;
    ScreenImage screen_;
    std::vector<std::uint32_t> picture_;
};

// The smallest rectangle around the pixels that differ; empty when none does.
PixelRect DifferingArea(const std::vector<std::uint8_t>& before, const GraphicsKernel& kernel) {
    const auto& screen = kernel.Screen();
    PixelRect area;
    for (int y = 0; y < screen.Height(); ++y) {
        for (int x = 0; x < screen.Width(); ++x) {
            // PixelCount serves as the row offset here: at width 320, pixel (10, 20) is byte 20 *
            // 320 + 10 = 6410. `before` must come from a screen of the same size.
            const std::size_t i = PixelCount(y, screen.Width()) + static_cast<std::size_t>(x);
            if (before[i] != screen.Pixels()[i]) {
                // Edges are inclusive, so {x, y, x, y} is one pixel. Union with the empty starting
                // area has to give that pixel alone, or the box would stretch to the origin.
                area = platform::graphics::Union(area, {x, y, x, y});
            }
        }
    }
    return area;
}

struct DrawingStep {
    const char* Name;
    std::function<void(GraphicsKernel&)> Draw;
};

// One script, run in order, so later steps draw over and clear what earlier ones left.
const DrawingStep kSteps[] = {
    {"outline", [](GraphicsKernel& k) { k.Rectangle(10, 20, 30, 40); }},
    {"the same outline again", [](GraphicsKernel& k) { k.Rectangle(10, 20, 30, 40); }},
    {"outline in another colour",
     [](GraphicsKernel& k) {
         // The place is unchanged and just the colour differs, so the same box must be sent again.
         // The colour stays in force for the corner pixel in the next step.
         k.SetColor(2);
         k.Rectangle(10, 20, 30, 40);
     }},
    {"a one-pixel outline at the far corner",
     [](GraphicsKernel& k) { k.Rectangle(319, 199, 319, 199); }},
    {"centred text in a viewport",
     [](GraphicsKernel& k) {
         // These settings outlast the step. Later text is centred on its point too, so text at
         // 0,0, which is screen point 40,60, loses its left and upper parts to clipping. The first
         // outline ends at column 30, outside this viewport, and survives the clearings.
         k.SetViewPort(40, 60, 300, 190, true);
         k.SetTextJustify(1, 1);
         k.SetTextStyle(1, 0, 4);
         k.SetColor(3);
         k.OutTextXY(130, 60, "12:59");
     }},
    {"text clipped at the viewport's edge", [](GraphicsKernel& k) { k.OutTextXY(0, 0, "W1AW"); }},
    {"the same text again", [](GraphicsKernel& k) { k.OutTextXY(0, 0, "W1AW"); }},
    {"another text over the first", [](GraphicsKernel& k) { k.OutTextXY(130, 60, "1:00"); }},
    {"clearing the viewport", [](GraphicsKernel& k) { k.ClearViewPort(); }},
    {"clearing it again", [](GraphicsKernel& k) { k.ClearViewPort(); }},
    {"an outline across the whole screen without clipping",
     [](GraphicsKernel& k) {
         // These corners are the edges of a 320x200 screen and lie inside the larger ones. The
         // changed area is the full box from 0,0 to 319,199, although the outline leaves its
         // interior alone.
         k.SetViewPort(0, 0, 319, 199, false);
         k.Rectangle(0, 0, 319, 199);
     }},
};

struct ScreenCase {
    const char* Name;
    std::int16_t Driver;
    std::int16_t Mode;
    OutputSize Output;
};

class ChangedAreaTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ChangedAreaTest, SentRectanglesKeepThePictureEqualToAWholeRedraw) {
    // Declared before the kernel that calls it, so it is destroyed after it.
    PictureDisplay display(GetParam().Output);
    GraphicsKernel kernel(display);
    kernel.RegisterDriver(CgaDriver);
    kernel.RegisterDriver(EgaVgaDriver);
    kernel.RegisterFont(TriplexFont);
    // Local copies, because InitGraph takes both numbers by reference and may write to them.
    std::int16_t driver = GetParam().Driver;
    std::int16_t mode = GetParam().Mode;
    kernel.InitGraph(driver, mode, "");
    ASSERT_EQ(kernel.GraphResult(), kGrOk);
    EXPECT_TRUE(display.Sent.empty()) << "opening shows the whole screen, nothing more";

    // A reference, so it shows the current pixels after a step; the `before` vector is the copy
    // that stays behind.
    const auto& screen = kernel.Screen();
    for (const DrawingStep& step : kSteps) {
        SCOPED_TRACE(step.Name);
        const std::vector<std::uint8_t> before(
            screen.Pixels(), screen.Pixels() + PixelCount(screen.Width(), screen.Height()));
        display.Sent.clear();
        step.Draw(kernel);
        const PixelRect changed = DifferingArea(before, kernel);
        if (changed.Empty()) {
            EXPECT_TRUE(display.Sent.empty()) << "nothing changed, yet a rectangle was sent";
        } else {
            // One step may send several rectangles, so their union is what gets compared. Both
            // sides are bounding boxes, so the untouched inside of an outline counts in both.
            PixelRect sent;
            for (const PixelRect& rect : display.Sent) {
                sent = platform::graphics::Union(sent, rect);
            }
            // Exactly the changed area: smaller loses pixels, larger converts more than needed.
            EXPECT_EQ(sent, changed);
        }
        // The picture is not rebuilt between steps, so a pixel missed in one step can still show
        // as a difference in a later one.
        EXPECT_TRUE(display.Picture() == display.WholePicture())
            << "the picture differs from a whole redraw";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ChangedAreaTest,
                         ::testing::Values(ScreenCase{"VgaInTheUsualWindow", 9, 2, {960, 720}},
                                           ScreenCase{"EgaInAWideOddWindow", 3, 1, {1001, 657}},
                                           ScreenCase{"CgaAtItsSmallestWindow", 1, 1, {320, 240}},
                                           ScreenCase{"VgaInATallNarrowWindow", 9, 2, {641, 977}}),
                         RowName());

TEST(PictureScalingTest, TheSmallestWindowKeepsEveryLineAt4To3) {
    struct Row {
        const char* Name;
        OutputSize Screen;
        OutputSize Smallest;
    };
    // 640 columns at 4:3 need 480 lines, which is enough for EGA's 350. The last row is bound by
    // its height instead: 400 * 4 / 3 = 533.3, rounded up to 534.
    const Row rows[] = {
        {"VGA", {640, 480}, {640, 480}},
        {"EGA's tall pixels", {640, 350}, {640, 480}},
        {"CGA's tall pixels", {320, 200}, {320, 240}},
        {"taller than 4:3", {300, 400}, {534, 400}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const OutputSize smallest = platform::graphics::SmallestWholePicture(row.Screen);
        EXPECT_EQ(smallest.Width, row.Smallest.Width);
        EXPECT_EQ(smallest.Height, row.Smallest.Height);
        // Every screen row and column shows in at least one output pixel.
        const PictureScaler scaler(row.Screen, PictureArea(smallest));
        // An empty output area for a one-pixel probe would mean that the column vanishes from the
        // window.
        for (int x = 0; x < row.Screen.Width; ++x) {
            ASSERT_FALSE(scaler.OutputArea({x, 0, x, 0}).Empty()) << "column " << x;
        }
        for (int y = 0; y < row.Screen.Height; ++y) {
            ASSERT_FALSE(scaler.OutputArea({0, y, 0, y}).Empty()) << "row " << y;
        }
    }
}

TEST(PictureScalingTest, FirstWindowIsAWholeMultipleOfVgaThatFitsTheDesktop) {
    struct Row {
        const char* Name;
        OutputSize Usable;
        OutputSize Window;
    };
    // Twice VGA is 1280x960, which is within 1280x1024 by bare numbers, yet once is expected, so
    // some room must stay free. Likewise three times is exactly 1440 high and the 5120x1440 row
    // expects twice. The 600x400 row gets 360 lines, nine tenths of its height, and 480 columns to
    // match.
    const Row rows[] = {
        {"1280x1024 leaves room for once", {1280, 1024}, {640, 480}},
        {"full HD less a panel: once still", {1920, 1050}, {640, 480}},
        {"1440 rows less a panel take twice", {2560, 1400}, {1280, 960}},
        {"a wide desktop is bound by its height", {5120, 1440}, {1280, 960}},
        {"4K takes four times", {3840, 2160}, {2560, 1920}},
        {"a desktop too small for 640x480", {600, 400}, {480, 360}},
        {"a desktop that gives no size", {0, 0}, {640, 480}},
    };
    for (const Row& row : rows) {
        const OutputSize window = platform::graphics::FirstWindowSize(row.Usable);
        EXPECT_EQ(window.Width, row.Window.Width) << row.Name;
        EXPECT_EQ(window.Height, row.Window.Height) << row.Name;
    }
}

TEST(PictureScalingTest, PictureIsTheLargestCentred4To3Area) {
    struct Row {
        const char* Name;
        OutputSize Output;
        PixelRect Area;
    };
    // Right and bottom are inclusive. In the wide row 400 * 4 / 3 rounds down to 533 columns, the
    // left bar is (1200 - 533) / 2 = 333, and the last column is 333 + 533 - 1 = 865. In the tall
    // row 480 lines start at (1000 - 480) / 2 = 260.
    const Row rows[] = {
        {"4:3 already", {960, 720}, {0, 0, 959, 719}},
        {"wide: bars left and right", {1200, 400}, {333, 0, 865, 399}},
        {"tall: bars above and below", {640, 1000}, {0, 260, 639, 739}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(PictureArea(row.Output), row.Area) << row.Name;
    }
}

}  // namespace
}  // namespace graphics_test
