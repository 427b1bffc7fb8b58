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

// The parts of the measured station that a test leaves out, to find another by what it adds.
enum StationPart : unsigned { kCallsign = 1, kClass = 2, kComment = 4 };

StationRecord MeasuredStationWithout(unsigned parts) {
    StationRecord station = MeasuredStation();
    station.Callsign = (parts & kCallsign) != 0 ? "" : station.Callsign;
    station.LicenseClass = (parts & kClass) != 0 ? "" : station.LicenseClass;
    station.Comment = (parts & kComment) != 0 ? "" : station.Comment;
    return station;
}

void ExpectCentredOn(const PixelBox& ink, double x, double y, const char* what) {
    ASSERT_FALSE(ink.Empty()) << what << " has no ink";
    EXPECT_NEAR(ink.CentreX(), x, kCentreTolerance) << what;
    EXPECT_NEAR(ink.CentreY(), y, kCentreTolerance) << what;
}

// The texts are told apart by where they are, not by their colours, which a table with fewer
// colours shares between them: each is what its text adds to the banner without it.
class BannerTest : public ClockDisplayTest {
  protected:
    // The pixels of `area` that the banner of `with` has and the banner of `without`, the same
    // station but for one text, has not; each must show in `colour`.
    PixelSet TextAdded(const StationRecord& without, const StationRecord& with,
                       const PixelBox& area, std::uint16_t colour, const char* what) {
        const auto before = BannerOf(without);
        const auto after = BannerOf(with);
        const PixelSet added = ChangedPixels(before, after, area);
        const auto screen = platform::testing::Framebuffer();
        int other_colours = 0;
        for (int y = added.Box().Top; y <= added.Box().Bottom; ++y) {
            for (int x = added.Box().Left; x <= added.Box().Right; ++x) {
                other_colours +=
                    added.Has(x, y) && after[screen.Index(x, y)] != ShownColour(colour) ? 1 : 0;
            }
        }
        EXPECT_EQ(other_colours, 0) << what << ": pixels not in its colour";
        return added;
    }
};

// The same pixels of `area` in both sets, or the first that differs.
void ExpectSamePixels(const PixelSet& drawn, const PixelSet& expected, const PixelBox& area,
                      const char* what) {
    for (int y = area.Top; y <= area.Bottom; ++y) {
        for (int x = area.Left; x <= area.Right; ++x) {
            ASSERT_EQ(drawn.Has(x, y), expected.Has(x, y)) << what << ", pixel " << x << "," << y;
        }
    }
}

TEST_P(BannerTest, TitleStandsAtItsPointInItsColour) {
    // Without the station's texts, the title is all there is above the band.
    BannerOf(MeasuredStationWithout(kCallsign | kClass | kComment));
    const TextLook& title = profile().Title;
    const PixelBox ink = AnyInk(AboveBand());
    ASSERT_FALSE(ink.Empty());
    EXPECT_EQ(InkNotIn(title.Colour, AboveBand()), 0);
    if (profile().CentreTitle) {
        ExpectCentredOn(ink, title.Point.X, title.Point.Y, "title");
    } else {
        // Left and top justification: the point is the text's top left corner.
        EXPECT_NEAR(ink.Left, title.Point.X, kCentreTolerance);
        EXPECT_EQ(ink.Top, title.Point.Y);
    }
}

TEST_P(BannerTest, TextsAreCentredOnTheirPointsInTheirColours) {
    const DisplayProfile& shown = profile();
    const PixelSet callsign = TextAdded(MeasuredStationWithout(kCallsign), MeasuredStation(),
                                        AboveBand(), shown.Callsign.Colour, "callsign");
    ExpectCentredOn(callsign.Box(), shown.Callsign.Point.X, shown.Callsign.Point.Y, "callsign");
    const PixelSet class_line =
        TextAdded(MeasuredStationWithout(kCallsign | kClass), MeasuredStationWithout(kCallsign),
                  AboveBand(), shown.ClassLine.Colour, "class line");
    ExpectCentredOn(class_line.Box(), shown.ClassLine.Point.X, shown.ClassLine.Point.Y,
                    "class line");
    // The comment stands inside the band's outline, and nothing else does.
    const PixelSet comment = TextAdded(MeasuredStationWithout(kComment), MeasuredStation(),
                                       BandInterior(), shown.Comment.Colour, "comment");
    ExpectCentredOn(comment.Box(), shown.Comment.Point.X, shown.Comment.Point.Y, "comment");
    EXPECT_EQ(AnyInk(BandInterior()), comment.Box());
}

TEST_P(BannerTest, BandAndFrameAreOutlinesInTheirColours) {
    BannerOf(MeasuredStation());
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
    const DisplayProfile& shown = profile();
    const PixelSet callsign =
        TextAdded(MeasuredStationWithout(kCallsign | kClass), MeasuredStationWithout(kClass),
                  AboveBand(), shown.Callsign.Colour, "callsign");
    ExpectCentredOn(callsign.Box(), shown.CallsignWithoutClass.X, shown.CallsignWithoutClass.Y,
                    "callsign");
    // Without the callsign too, the space above the band holds the title alone.
    const PixelSet title = InkPixels(
        TextAlone(shown.Title, shown.Title.Point, "AMATEUR RADIO STATION", shown.CentreTitle),
        AboveBand());
    ExpectSamePixels(InkPixels(BannerOf(MeasuredStationWithout(kCallsign | kClass)), AboveBand()),
                     title, AboveBand(), "the banner without callsign and class");
}

TEST_P(BannerTest, ClassLineReadsTheClassAsALicence) {
    StationRecord station = MeasuredStationWithout(kCallsign);
    station.LicenseClass = "Amateur Extra";
    const TextLook& look = profile().ClassLine;
    const PixelSet class_line = TextAdded(MeasuredStationWithout(kCallsign | kClass), station,
                                          AboveBand(), look.Colour, "class line");
    // The same text drawn by itself on a blank screen covers the same pixels.
    const PixelSet alone =
        InkPixels(TextAlone(look, look.Point, "(Amateur Extra Class License)"), AboveBand());
    ExpectSamePixels(class_line, alone, AboveBand(), "the class line drawn alone");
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
        const std::string what =
            (element.TimeText + element.WeekdayText + element.DateText).ToString();
        // The text is the face's only ink; its colour is checked, not used to find it.
        const PixelBox ink = AnyInk(FaceArea());
        EXPECT_EQ(InkNotIn(element.Look.Colour, FaceArea()), 0) << what;
        ExpectCentredOn(ink, face.Left + element.Look.Point.X, face.Top + element.Look.Point.Y,
                        what.c_str());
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

INSTANTIATE_TEST_SUITE_P(Builds, BannerTest, ::testing::ValuesIn(kDisplayBuilds), BuildName);
INSTANTIATE_TEST_SUITE_P(Builds, FaceTest, ::testing::ValuesIn(kDisplayBuilds), BuildName);

}  // namespace
}  // namespace clock_test
