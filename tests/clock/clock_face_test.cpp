#include "clock/clock_face.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/graphics/graph.h"
#include "tests/clock/clock_display_fixture.h"

namespace clock_test {
namespace {

// A stroked text's ink may stand a little off its box, by its end characters' side bearings.
constexpr double kCentreTolerance = 2.0;

// Texts whose ink fills the box that the kernel centres (the capitals' top to the baseline), so
// their ink shows where the box was put; the class line's parentheses reach as far above the
// capitals as below the baseline.
StationRecord MeasuredStation() {
    StationRecord station;
    station.Callsign = "K1ABC";
    station.LicenseClass = "General";
    station.Comment = "PORTABLE STATION";
    return station;
}

void ExpectCentredOn(const PixelBox& ink, double x, double y, const char* what) {
    ASSERT_FALSE(ink.Empty()) << what << " has no ink";
    EXPECT_NEAR(ink.CentreX(), x, kCentreTolerance) << what;
    EXPECT_NEAR(ink.CentreY(), y, kCentreTolerance) << what;
}

using BannerTest = ClockDisplayTest;

TEST_P(BannerTest, TitleStandsAtItsPointInItsColour) {
    DrawBanner(profile(), MeasuredStation());
    const TextLook& title = profile().Title;
    const PixelBox ink = InkOf(ShownColour(title.Colour), AboveBand());
    ASSERT_FALSE(ink.Empty());
    if (profile().CentreTitle) {
        ExpectCentredOn(ink, title.Point.X, title.Point.Y, "title");
    } else {
        // Left and top justification: the point is the text's top left corner.
        EXPECT_NEAR(ink.Left, title.Point.X, kCentreTolerance);
        EXPECT_EQ(ink.Top, title.Point.Y);
    }
}

TEST_P(BannerTest, TextsAreCentredOnTheirPointsInTheirColours) {
    DrawBanner(profile(), MeasuredStation());
    const DisplayProfile& shown = profile();
    ExpectCentredOn(InkOf(ShownColour(shown.Callsign.Colour), AboveBand()), shown.Callsign.Point.X,
                    shown.Callsign.Point.Y, "callsign");
    ExpectCentredOn(InkOf(ShownColour(shown.ClassLine.Colour), AboveBand()),
                    shown.ClassLine.Point.X, shown.ClassLine.Point.Y, "class line");
    // The comment stands inside the band's outline.
    const PixelBox comment = InkOf(ShownColour(shown.Comment.Colour), BandInterior());
    ExpectCentredOn(comment, shown.Comment.Point.X, shown.Comment.Point.Y, "comment");
    EXPECT_EQ(AnyInk(BandInterior()).Top, comment.Top);
    EXPECT_EQ(AnyInk(BandInterior()).Bottom, comment.Bottom);
}

TEST_P(BannerTest, BandAndFrameAreOutlinesInTheirColours) {
    DrawBanner(profile(), MeasuredStation());
    const auto screen = platform::testing::Framebuffer();
    const DisplayProfile& shown = profile();
    for (const auto& [rect, colour] :
         {std::pair{shown.Band, shown.BandColour}, std::pair{shown.Frame, shown.FrameColour}}) {
        const std::uint8_t expected = ShownColour(colour);
        for (int x = rect.Left; x <= rect.Right; ++x) {
            ASSERT_EQ(screen.At(x, rect.Top), expected) << "x " << x;
            ASSERT_EQ(screen.At(x, rect.Bottom), expected) << "x " << x;
        }
        for (int y = rect.Top; y <= rect.Bottom; ++y) {
            ASSERT_EQ(screen.At(rect.Left, y), expected) << "y " << y;
            ASSERT_EQ(screen.At(rect.Right, y), expected) << "y " << y;
        }
    }
}

TEST_P(BannerTest, WithoutClassTheCallsignStandsLowerAndNoClassLineIsDrawn) {
    StationRecord station = MeasuredStation();
    station.LicenseClass = "";
    DrawBanner(profile(), station);
    const DisplayProfile& shown = profile();
    ExpectCentredOn(InkOf(ShownColour(shown.Callsign.Colour), AboveBand()),
                    shown.CallsignWithoutClass.X, shown.CallsignWithoutClass.Y, "callsign");
    // Inside the frame, so a frame of the same colour does not count.
    EXPECT_TRUE(InkOf(ShownColour(shown.ClassLine.Colour), AboveBand()).Empty());
}

TEST_P(BannerTest, ClassLineReadsTheClassAsALicence) {
    StationRecord station = MeasuredStation();
    station.LicenseClass = "Amateur Extra";
    DrawBanner(profile(), station);
    const std::uint8_t class_colour = ShownColour(profile().ClassLine.Colour);
    const auto banner = Snapshot();

    // The same text drawn by itself on a blank screen covers the same pixels.
    platform::testing::ResetGraphics();
    StartGraphics(profile());
    SetTextJustify(1, 1);
    SetTextStyle(profile().ClassLine.Font, 0, profile().ClassLine.Size);
    SetColor(profile().ClassLine.Colour);
    OutTextXY(profile().ClassLine.Point.X, profile().ClassLine.Point.Y,
              "(Amateur Extra Class License)");
    const auto direct = Snapshot();
    const auto screen = platform::testing::Framebuffer();
    const PixelBox above = AboveBand();
    for (int y = above.Top; y <= above.Bottom; ++y) {
        for (int x = above.Left; x <= above.Right; ++x) {
            const std::size_t at = screen.Index(x, y);
            ASSERT_EQ(banner[at] == class_colour, direct[at] == class_colour)
                << "pixel " << x << "," << y;
        }
    }
}

// The VGA table asks for colours 26 and 25 and a callsign size of 14: the screen shows what the
// EGA build shows.
TEST(VgaBanner, LooksLikeTheEgaBannerInColourAndCallsignHeight) {
    platform::FakeTimeSource clock{platform::LocalReading{}};
    platform::testing::UseTestConsole(clock);
    platform::testing::UseHeadlessGraphics();
    PixelBox callsign[2];
    int index = 0;
    for (const DisplayProfile* shown : {&VgaProfile, &EgaProfile}) {
        platform::testing::ResetGraphics();
        StartGraphics(*shown);
        DrawBanner(*shown, MeasuredStation());
        const PixelBox above{1, 1, shown->ScreenWidth - 2, shown->Band.Top - 1};
        EXPECT_FALSE(InkOf(10, above).Empty()) << shown->Name << " title in light green";
        EXPECT_EQ(platform::testing::Framebuffer().At(shown->Band.Left, shown->Band.Top), 9)
            << shown->Name << " band in light blue";
        callsign[index++] = InkOf(11, above);
    }
    EXPECT_EQ(callsign[0].Bottom - callsign[0].Top, callsign[1].Bottom - callsign[1].Top);
    platform::testing::ResetGraphics();
    platform::testing::StopTestConsole();
}

using FaceTest = ClockDisplayTest;

TEST_P(FaceTest, EachTextIsCentredOnItsPointInItsColour) {
    DrawBanner(profile(), MeasuredStation());
    const DisplayProfile& shown = profile();
    const ScreenRect& face = shown.Face;
    struct Element {
        const TextLook& Look;
        Text TimeText, WeekdayText, DateText;
    };
    // Capitals and digits fill the box that is centred (the capitals' top to the baseline), and
    // alike end characters put the ink where the box is across.
    const Element elements[] = {{shown.Time, "00:00", "", ""},
                                {shown.Weekday, "", "MONDAY", ""},
                                {shown.Date, "", "", "MAY 7 1991"}};
    for (const Element& element : elements) {
        DrawClockFace(shown, element.TimeText, element.WeekdayText, element.DateText);
        const PixelBox ink = AnyInk(FaceArea());
        EXPECT_EQ(InkOf(ShownColour(element.Look.Colour), FaceArea()).Left, ink.Left);
        ExpectCentredOn(
            ink, face.Left + element.Look.Point.X, face.Top + element.Look.Point.Y,
            (element.TimeText + element.WeekdayText + element.DateText).ToString().c_str());
        ClearClockFace();
    }
}

TEST_P(FaceTest, TextWiderThanTheFaceIsCutAtItsEdges) {
    DrawBanner(profile(), MeasuredStation());
    const auto banner = Snapshot();
    DrawClockFace(profile(), "", "", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    const PixelBox ink = AnyInk(FaceArea());
    EXPECT_EQ(ink.Left, profile().Face.Left);
    EXPECT_EQ(ink.Right, profile().Face.Right);
    // Nothing outside the face changed.
    const auto screen = platform::testing::Framebuffer();
    const auto after = Snapshot();
    const PixelBox face = FaceArea();
    for (int y = 0; y < screen.Height; ++y) {
        for (int x = 0; x < screen.Width; ++x) {
            const bool inside =
                x >= face.Left && x <= face.Right && y >= face.Top && y <= face.Bottom;
            const std::size_t at = screen.Index(x, y);
            if (!inside) {
                ASSERT_EQ(after[at], banner[at]) << "pixel " << x << "," << y;
            }
        }
    }
}

TEST_P(FaceTest, ClearLeavesEveryBannerPixel) {
    DrawBanner(profile(), MeasuredStation());
    const auto banner = Snapshot();
    DrawClockFace(profile(), "12:59 pm", "Wednesday", "September 30, 2026");
    ASSERT_NE(Snapshot(), banner);
    ClearClockFace();
    EXPECT_EQ(Snapshot(), banner);
}

TEST_P(FaceTest, DrawingTheSameTextsAgainChangesNothing) {
    DrawBanner(profile(), MeasuredStation());
    DrawClockFace(profile(), "9:05 am", "Tuesday", "May 7, 1991");
    const auto once = Snapshot();
    DrawClockFace(profile(), "9:05 am", "Tuesday", "May 7, 1991");
    EXPECT_EQ(Snapshot(), once);
}

INSTANTIATE_TEST_SUITE_P(Profiles, BannerTest,
                         ::testing::Values(&VgaProfile, &EgaProfile, &CgaProfile), ProfileName);
INSTANTIATE_TEST_SUITE_P(Profiles, FaceTest,
                         ::testing::Values(&VgaProfile, &EgaProfile, &CgaProfile), ProfileName);

}  // namespace
}  // namespace clock_test
