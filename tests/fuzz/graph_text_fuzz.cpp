// Draws arbitrary texts, outlines and viewports with the graphics kernel into a headless screen,
// and checks every pixel that changed: it lies inside the clipping area, it has the drawing
// colour (or 0 for a cleared viewport), and an outline's pixels lie on its four edges.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics/graph.h"
#include "platform/graphics/graph_test_seam.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/graphics/framebuffer_measure.h"

namespace {

using graphics_test::Snapshot;

// Opens one of three graphics modes for each input and runs up to 12 operations on it, while an
// Expected record follows the viewport, clipping and colour. Each drawing operation takes a
// snapshot, makes one kernel call and lets ForEachChange judge the pixels that differ, so a call
// that draws nothing passes. Those checks rest on Expected, which must change together with the
// kernel's own state. The headless screen is set up once at the start, and the graphics are reset
// before each input.
struct ModeChoice {
    std::int16_t Driver;
    std::int16_t Mode;
    int Colours;
};
// The colour count must match the mode, because both the starting colour and the reduction in
// DrawingColour are worked out from it.
constexpr std::array<ModeChoice, 3> kModes{{{9, 2, 16}, {3, 1, 16}, {1, 1, 4}}};

// Both ends belong to the area: Left 0 and Right 9 span ten pixels. Coordinates are those of the
// whole screen, even for a viewport.
struct Area {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool Holds(int x, int y) const { return x >= Left && x <= Right && y >= Top && y <= Bottom; }
};

// What the kernel should hold, followed from the calls and their documented failures.
struct Expected {
    Area Screen;
    Area View;
    bool Clip = true;
    int Colours = 16;
    std::uint16_t Colour = 0;

    // With clipping off, drawing may leave the viewport but still not the screen.
    Area ClipArea() const { return Clip ? View : Screen; }
    // Sixteen colours keep the low four bits, while fewer colours stop at the highest: colour 17
    // becomes 1 with 16 colours and 3 with 4.
    std::uint8_t DrawingColour() const {
        return static_cast<std::uint8_t>(Colours == 16 ? Colour & 0x0F
                                                       : std::min<int>(Colour, Colours - 1));
    }
};

// Calls `check` with each pixel that differs from `before`.
template <typename Check>
void ForEachChange(const std::vector<std::uint8_t>& before, Check check) {
    // `before` must come from the same mode, since both screens are read with the same index. A
    // pixel redrawn in the colour it already had does not count as a change.
    const auto screen = platform::testing::Framebuffer();
    const auto width = static_cast<std::size_t>(screen.Width);
    for (int y = 0; y < screen.Height; ++y) {
        const std::size_t row_start = static_cast<std::size_t>(y) * width;
        // Most rows are untouched; comparing them whole keeps the fuzzer fast.
        if (std::memcmp(screen.Pixels + row_start, before.data() + row_start, width) == 0) {
            continue;
        }
        for (int x = 0; x < screen.Width; ++x) {
            const std::uint8_t now = screen.At(x, y);
            if (now != before[screen.Index(x, y)]) {
                check(x, y, now);
            }
        }
    }
}

void DrawText(FuzzedDataProvider& input, const Expected& expected) {
    const auto x = input.ConsumeIntegral<std::int16_t>();
    const auto y = input.ConsumeIntegral<std::int16_t>();
    const std::string text = input.ConsumeRandomLengthString(64);
    // The snapshot has to be taken before the call, or the drawn pixels would not show up as
    // changes.
    const auto before = Snapshot();
    OutTextXY(x, y, Text(text));
    const Area clip = expected.ClipArea();
    ForEachChange(before, [&](int px, int py, std::uint8_t colour) {
        fuzz::Check(clip.Holds(px, py), "text stays inside the clipping area");
        fuzz::Check(colour == expected.DrawingColour(), "text is drawn in the drawing colour");
    });
}

void DrawOutline(FuzzedDataProvider& input, const Expected& expected) {
    const auto x1 = input.ConsumeIntegral<std::int16_t>();
    const auto y1 = input.ConsumeIntegral<std::int16_t>();
    const auto x2 = input.ConsumeIntegral<std::int16_t>();
    const auto y2 = input.ConsumeIntegral<std::int16_t>();
    const auto before = Snapshot();
    Rectangle(x1, y1, x2, y2);
    const Area clip = expected.ClipArea();
    // The corners are relative to the viewport and may come in either order, while changed pixels
    // are given in screen coordinates. With the viewport's left at 100, x values of 50 and 10 give
    // edges at 110 and 150.
    const int left = expected.View.Left + std::min(x1, x2);
    const int right = expected.View.Left + std::max(x1, x2);
    const int top = expected.View.Top + std::min(y1, y2);
    const int bottom = expected.View.Top + std::max(y1, y2);
    ForEachChange(before, [&](int px, int py, std::uint8_t colour) {
        fuzz::Check(clip.Holds(px, py), "an outline stays inside the clipping area");
        fuzz::Check(colour == expected.DrawingColour(), "an outline has the drawing colour");
        // Each edge counts only between the corners, so a line that runs on past a corner fails.
        // Parts lost to clipping are not missed, as only changed pixels are looked at.
        const bool on_edge = ((px == left || px == right) && py >= top && py <= bottom) ||
                             ((py == top || py == bottom) && px >= left && px <= right);
        fuzz::Check(on_edge, "an outline's pixels lie on its edges");
    });
}

void ClearView(const Expected& expected) {
    const auto before = Snapshot();
    ClearViewPort();
    ForEachChange(before, [&](int px, int py, std::uint8_t colour) {
        // Tested against the viewport and not ClipArea, because a clear keeps to the viewport even
        // when clipping is off.
        fuzz::Check(expected.View.Holds(px, py), "a clear stays inside the viewport");
        fuzz::Check(colour == 0, "a clear fills with colour 0");
    });
}

void ChangeViewport(FuzzedDataProvider& input, Expected& expected) {
    // The ranges allow negative and swapped corners, so refused viewports come up as well as valid
    // ones.
    const auto x1 = input.ConsumeIntegralInRange<std::int16_t>(-8, 660);
    const auto y1 = input.ConsumeIntegralInRange<std::int16_t>(-8, 500);
    const auto x2 = input.ConsumeIntegralInRange<std::int16_t>(-8, 660);
    const auto y2 = input.ConsumeIntegralInRange<std::int16_t>(-8, 500);
    const bool clip = input.ConsumeBool();
    SetViewPort(x1, y1, x2, y2, clip);
    const bool valid = x1 >= 0 && y1 >= 0 && x1 <= x2 && y1 <= y2 && x2 <= expected.Screen.Right &&
                       y2 <= expected.Screen.Bottom;
    // The result must be read straight after SetViewPort, before another graphics call can replace
    // it.
    fuzz::Check((GraphResult() == kGrOk) == valid, "a viewport off the screen is refused");
    // A refused call leaves the previous viewport and clipping in force, so Expected keeps them
    // too.
    if (valid) {
        expected.View = {x1, y1, x2, y2};
        expected.Clip = clip;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::testing::UseHeadlessGraphics();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    platform::testing::ResetGraphics();
    platform::testing::RegisterEverything();
    const ModeChoice mode = kModes[input.ConsumeIntegralInRange<std::size_t>(0, kModes.size() - 1)];
    std::int16_t driver = mode.Driver;
    std::int16_t mode_number = mode.Mode;
    InitGraph(driver, mode_number, "");
    fuzz::Check(GraphResult() == kGrOk, "the graphics mode opens");

    const auto screen = platform::testing::Framebuffer();
    Expected expected;
    expected.Screen = {0, 0, screen.Width - 1, screen.Height - 1};
    // A freshly opened mode starts with the whole screen as viewport, clipping on and the highest
    // colour, which is 15 or 3 here.
    expected.View = expected.Screen;
    expected.Colours = mode.Colours;
    expected.Colour = static_cast<std::uint16_t>(mode.Colours - 1);

    const int operations = input.ConsumeIntegralInRange(1, 12);
    for (int i = 0; i < operations && input.remaining_bytes() > 0; ++i) {
        switch (input.ConsumeIntegralInRange(0, 6)) {
            case 0:
                ChangeViewport(input, expected);
                break;
            case 1:
                // Values out of range are passed on purpose. Expected records neither style nor
                // justification, since the text checks hold for any font, size or alignment.
                SetTextStyle(input.ConsumeIntegralInRange<std::int16_t>(-1, 4),
                             input.ConsumeIntegralInRange<std::int16_t>(0, 1),
                             input.ConsumeIntegralInRange<std::int16_t>(-2, 14));
                break;
            case 2:
                SetTextJustify(input.ConsumeIntegralInRange<std::int16_t>(-1, 3),
                               input.ConsumeIntegralInRange<std::int16_t>(-1, 3));
                break;
            case 3:
                // Kept as passed, without reducing it; DrawingColour does that when pixels are
                // checked.
                expected.Colour = input.ConsumeIntegral<std::uint16_t>();
                SetColor(expected.Colour);
                break;
            case 4:
                DrawOutline(input, expected);
                break;
            case 5:
                ClearView(expected);
                break;
            default:
                DrawText(input, expected);
                break;
        }
        // Reading the result also resets it, so an error from this operation, such as a refused
        // text style, is not taken for a failure of the next SetViewPort.
        GraphResult();
    }
    RestoreCrtMode();
    return 0;
}
